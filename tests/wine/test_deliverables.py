"""The 32-bit programs as files, and the engine as a 32-bit program under Wine:
natively where the kernel runs 32-bit code, under the emulator elsewhere (see
scripts/wine-run), where every run takes a minute or more. A run of the 32-bit
engine is compared with the same run of its 64-bit build: both builds do their
arithmetic alike, so a log line apart is a fault. Pictures may differ by the
rasteriser's own rounding (Mesa's 32-bit build computes with the x87 unit), a
level or two in a few pixels, no more."""
import sys
import unittest

from winetest import (Bitmap, DELIVERABLE_BIN, can_run_32bit_programs, demo_game, main, pe_header,
                      run_program, windows_path)

# DLLs that every Windows installation has; anything else would have to ship
# beside the program.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "oleaut32.dll",
               "advapi32.dll", "comctl32.dll", "comdlg32.dll", "shlwapi.dll", "msvcrt.dll", "dsound.dll",
               "dinput8.dll", "winmm.dll", "uuid.dll", "version.dll"}

# The emulated 32-bit programs draw with Mesa's softpipe (llvmpipe's generated
# code does not survive the emulator); the 64-bit run draws with it too, so
# that the two pictures come from the same rasteriser.
SOFTPIPE = {"GALLIUM_DRIVER": "softpipe"}
TIMEOUT = 1200


def both_builds(exe, args, env=None):
    """(the 64-bit run, the 32-bit run) of the same program and arguments."""
    environment = {**SOFTPIPE, **(env or {})}
    wide = run_program(exe, args, env=environment, timeout=TIMEOUT)
    narrow = run_program(exe, args, env=environment, bin_dir=DELIVERABLE_BIN, timeout=TIMEOUT)
    return wide, narrow


class Files(unittest.TestCase):
    def test_engine_is_a_self_contained_32_bit_gui_program(self):
        machine, subsystem, imports = pe_header(DELIVERABLE_BIN / "velk.exe")
        self.assertEqual(machine, 0x14C)       # i386
        self.assertEqual(subsystem, 2)         # Windows GUI
        self.assertTrue(imports)
        foreign = [name for name in imports if name not in SYSTEM_DLLS and not name.startswith("api-ms-win-")]
        self.assertEqual(foreign, [])


@unittest.skipUnless(can_run_32bit_programs(), "this machine runs no 32-bit Wine, not even emulated")
class Engine32(unittest.TestCase):
    def test_bad_option_ends_with_code_1_and_the_usage(self):
        run = run_program("velk.exe", ["-bogus"], env={"VELK_BACKGROUND": "1"}, bin_dir=DELIVERABLE_BIN,
                          timeout=TIMEOUT)
        self.assertEqual(run.code, 1, run.stdout)
        self.assertEqual(run.log_lines()[0], "Fehler: Unknown option -bogus")

    def test_track_viewer_draws_and_logs_as_the_64_bit_build(self):
        args = ["-data", windows_path(demo_game()), "-mode", "track", "-track", "1001", "-res", "320x240",
                "-shot", "shot.bmp", "-shot-at", "0.2", "-quit", "0.3", "-fixed-dt", "0.1", "-background"]
        wide, narrow = both_builds("velk.exe", args)
        self.assertEqual(wide.code, 0, wide.log)
        self.assertEqual(narrow.code, 0, narrow.stdout)
        self.assertEqual(narrow.log_lines(), wide.log_lines())
        a, b = Bitmap(wide.folder / "shot.bmp"), Bitmap(narrow.folder / "shot.bmp")
        self.assertEqual((a.width, a.height), (320, 240))
        self.assertEqual((b.width, b.height), (320, 240))
        apart = [abs(p - q) for y in range(a.height) for x in range(a.width)
                 for p, q in zip(a.pixel(x, y), b.pixel(x, y))]
        differing = sum(1 for d in apart if d)
        print(f"track viewer pictures: {differing} of {len(apart)} colour values apart, at most {max(apart)} levels",
              file=sys.stderr)
        self.assertLessEqual(max(apart), 2)
        self.assertLess(differing, len(apart) // 100)

    def test_quick_race_runs_as_in_the_64_bit_build(self):
        # Without traffic: its seed takes the process id, which differs between any two runs.
        args = ["-data", windows_path(demo_game()), "-mode", "race", "-track", "1001", "-laps", "2", "-opponents",
                "3", "-traffic", "0", "-testpilot", "-turbo", "-quit", "300", "-background"]
        wide, narrow = both_builds("velk.exe", args)
        self.assertEqual(wide.code, 0, wide.log)
        self.assertEqual(narrow.code, 0, narrow.stdout)
        # Only the line with the real seconds of the run may differ.
        def game_lines(run):
            return [line for line in run.log_lines() if not line.startswith("Turbo: ")]
        wide_lines, narrow_lines = game_lines(wide), game_lines(narrow)
        self.assertIn("Rennen: LOS", wide_lines)
        self.assertTrue(any(line.startswith("Rennen: Spieler im Ziel, Platz 1, ") for line in wide_lines), wide_lines)
        self.assertIn("Rennen: Ergebnis", wide_lines)
        self.assertEqual(narrow_lines, wide_lines)


if __name__ == "__main__":
    main()
