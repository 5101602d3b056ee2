"""The race's driver input with game controllers through DirectInput 8.

Wine reports no controllers, so these runs put a stand-in dinput8.dll with
scripted devices beside the probe and prefer it with a DLL override. The
stand-in notes every call of interest in dinput8-double.log.
"""
import re
import unittest

from winetest import TEST_BIN, main, run_program

DOUBLE = TEST_BIN / "input-double" / "dinput8.dll"
FRAME = re.compile(r"^Bild (\d+): Gas (\S+) Bremse (\S+) Lenkung (\S+) Handbremse (\S+) Gang (-?\d+) "
                   r"Nitro (\d) Analog (\d)$")
PAD_LINE = "Eingabe: Testpad für Wine (Typ 0x15)"
STICK_LINE = "Eingabe: Stick ohne Antwort (Typ 0x14)"
UNREADABLE_LINE = "Eingabe: Gerät nicht mehr lesbar, wird neu gesucht"
RESTING = {"throttle": 0.0, "brake": 0.0, "steer": 0.0, "handbrake": 0.0, "shift": 0, "nitrous": 0, "analog": 0}


class ProbeRun:
    def __init__(self, case, frames, background=False, direct=False):
        env = {"WINEDLLOVERRIDES": "dinput8=n,b", "VELK_DINPUT_DOUBLE": case}
        if background:
            env["VELK_BACKGROUND"] = "1"
        self.run = run_program("velk-input-probe.exe", ["-frames", str(frames)] + (["-direct"] if direct else []),
                               env=env,
                               files={"dinput8.dll": DOUBLE.read_bytes()})
        self.lines = self.run.log_lines()
        calls = self.run.folder / "dinput8-double.log"
        self.calls = calls.read_text(encoding="ascii").splitlines() if calls.exists() else []
        self.frames = []
        for line in self.lines:
            match = FRAME.match(line)
            if match:
                t, b, s, h, g, n, a = match.groups()[1:]
                self.frames.append({"throttle": float(t), "brake": float(b), "steer": float(s), "handbrake": float(h),
                                    "shift": int(g), "nitrous": int(n), "analog": int(a)})

    def input_lines(self):
        return [line for line in self.lines if line.startswith("Eingabe: ")]

    def index(self, line, start=0):
        return self.lines.index(line, start)


@unittest.skipUnless(DOUBLE.exists(), "the stand-in dinput8.dll is not built")
class Controllers(unittest.TestCase):
    def assert_finished(self, probe, frames):
        self.assertEqual(probe.run.code, 0, probe.run.log)
        self.assertEqual(len(probe.frames), frames, probe.run.log)
        self.assertEqual(probe.lines[-1], "Ende", probe.run.log)

    def test_pad_with_two_axes_and_a_hat_drives_the_car(self):
        probe = ProbeRun("pad", 8)
        self.assert_finished(probe, 8)
        self.assertEqual(probe.input_lines(), [PAD_LINE])
        self.assertIn("Quellen: 2, Controller geöffnet: ja", probe.lines)
        expected = [
            {},                                            # at rest
            {"steer": 0.444, "analog": 1},                 # stick half left
            {"throttle": 1.0, "handbrake": 1.0},           # stick fully forward, Joy 2
            {"steer": 1.0, "shift": 1},                    # unbound hat left, Joy 4 pressed
            {"steer": 1.0},                                # Joy 4 still held: no second shift
            {},                                            # hat on the diagonal counts for nothing
            {},                                            # a hat angle beyond 359.99 degrees is no direction
            {},
        ]
        for number, (frame, changes) in enumerate(zip(probe.frames, expected)):
            self.assertEqual(frame, {**RESTING, **changes}, f"frame {number}")

    def test_pad_is_set_up_as_the_standard_joystick_record(self):
        calls = ProbeRun("pad", 8).calls
        self.assertEqual(calls[:5], ["create version=0x800 interface=wide module=program", "enum type=4 flags=1",
                                     "create device", "format size=80 objects=44 standard",
                                     "cooperative 0xa window valid"])
        # Each axis gets the range on its own; the four axes the pad lacks and
        # the missing force feedback do not stop it from driving.
        ranges = [line for line in calls if line.startswith("range ")]
        self.assertEqual(ranges, [f"range how=1 object={offset} -1000..1000 {'ok' if offset < 8 else 'notfound'}"
                                  for offset in (0, 4, 8, 12, 16, 20)])
        self.assertIn("autocenter 0 unsupported", calls)
        # Poll's DI_NOEFFECT is success: the device is acquired once, not every frame.
        self.assertEqual(calls.count("acquire"), 1, calls)
        self.assertEqual(calls[-3:], ["unacquire", "release device", "release input"])

    def test_axes_that_keep_their_own_range_still_read_from_minus_one_to_one(self):
        probe = ProbeRun("fixed-range", 3)
        self.assert_finished(probe, 3)
        self.assertIn("range how=1 object=0 -1000..1000 refused", probe.calls)
        self.assertIn("get range object=0 ok", probe.calls)
        self.assertIn("get range object=8 notfound", probe.calls)
        # A resting stick at 32768 of 0..65535 is no steering; half left is the same 0.444.
        self.assertEqual(probe.frames[0], RESTING)
        self.assertEqual(probe.frames[1], {**RESTING, "steer": 0.444, "analog": 1})
        self.assertEqual(probe.frames[2], {**RESTING, "throttle": 1.0, "handbrake": 1.0})

    def test_failing_directinput_leaves_the_keyboard_alone_for_good(self):
        probe = ProbeRun("create-fails", 70)
        self.assert_finished(probe, 70)
        self.assertEqual(probe.input_lines(), ["Eingabe: DirectInput 8 nicht verfügbar"])
        self.assertEqual(probe.calls, ["create version=0x800 interface=wide module=program"])
        self.assertTrue(all(frame == RESTING for frame in probe.frames))

    def test_without_a_controller_nothing_is_logged_and_every_64th_poll_searches(self):
        probe = ProbeRun("none", 130)
        self.assert_finished(probe, 130)
        self.assertEqual(probe.input_lines(), [])
        self.assertEqual(probe.calls.count("enum type=4 flags=1"), 3, probe.calls)
        self.assertNotIn("create device", probe.calls)
        self.assertTrue(all(frame == RESTING for frame in probe.frames))

    def test_pad_plugged_in_later_is_found_by_the_64th_poll(self):
        probe = ProbeRun("late", 70)
        self.assert_finished(probe, 70)
        self.assertEqual(probe.input_lines(), [PAD_LINE])
        # Found by frame 63's poll, the 64th without a controller, which reads
        # the resting step; the stick moves on the next frame.
        found = probe.index(PAD_LINE)
        self.assertTrue(probe.lines[found - 1].startswith("Bild 62: "), probe.run.log)
        self.assertTrue(probe.lines[found + 1].startswith("Bild 63: "), probe.run.log)
        self.assertEqual([number for number, frame in enumerate(probe.frames) if frame["analog"]], [64])
        self.assertEqual(probe.calls.count("enum type=4 flags=1"), 2, probe.calls)

    def test_unreadable_controller_is_dropped_and_searched_again(self):
        probe = ProbeRun("unreadable", 70)
        self.assert_finished(probe, 70)
        self.assertEqual(probe.input_lines(), [STICK_LINE, UNREADABLE_LINE, STICK_LINE, UNREADABLE_LINE])
        # Dropped during frame 0 and found again by the 64th poll without it, in frame 64.
        first_drop = probe.index(UNREADABLE_LINE)
        self.assertTrue(probe.lines[first_drop + 1].startswith("Bild 0: "), probe.run.log)
        second_find = probe.index(STICK_LINE, first_drop)
        self.assertTrue(probe.lines[second_find - 1].startswith("Bild 63: "), probe.run.log)
        self.assertTrue(probe.lines[second_find + 2].startswith("Bild 64: "), probe.run.log)
        self.assertEqual(probe.calls.count("release device"), 2, probe.calls)
        self.assertTrue(all(frame == RESTING for frame in probe.frames))

    def test_device_refusing_the_record_layout_is_released_without_a_word(self):
        probe = ProbeRun("format-fails", 70)
        self.assert_finished(probe, 70)
        self.assertEqual(probe.input_lines(), [])
        self.assertEqual(probe.calls.count("create device"), 2, probe.calls)
        self.assertEqual(probe.calls.count("release device"), 2, probe.calls)
        self.assertNotIn("acquire", probe.calls)
        self.assertFalse(any(line.startswith("cooperative") for line in probe.calls), probe.calls)

    def test_background_run_never_reads_the_controller(self):
        probe = ProbeRun("pad", 8, background=True)
        self.assert_finished(probe, 8)
        self.assertEqual(probe.input_lines(), ["Eingabe: Hintergrundlauf, Controller wird nicht gelesen"])
        self.assertIn("Quellen: 1, Controller geöffnet: nein", probe.lines)
        self.assertEqual(probe.calls, [])
        self.assertTrue(all(frame == RESTING for frame in probe.frames))
        # Opened directly, as the controls screen would, it stays closed too.
        direct = ProbeRun("pad", 3, background=True, direct=True)
        self.assert_finished(direct, 3)
        self.assertEqual(direct.input_lines(), [])
        self.assertIn("Quellen: 1, Controller geöffnet: nein", direct.lines)
        self.assertEqual(direct.calls, [])

    def test_controller_opened_directly_reads_the_pad(self):
        probe = ProbeRun("pad", 3, direct=True)
        self.assert_finished(probe, 3)
        self.assertEqual(probe.input_lines(), [PAD_LINE])
        self.assertEqual(probe.frames[1], {**RESTING, "steer": 0.444, "analog": 1})


if __name__ == "__main__":
    main()
