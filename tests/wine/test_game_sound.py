"""What the game plays under Wine: the menu's music and the race's car sounds,
recorded where Wine's mix reaches ALSA (see test_audio.py). The runs are not
background runs, so they have a mixer; they are closed by their own names.

The null device runs faster than real time, so the recordings are read for
their tones and their order, never for their timing.
"""
import math
import re
import struct
import unittest
from array import array

from test_audio import run_live
from winetest import TEST_BIN, demo_game, main, windows_path

# Every volume group off but one, so the recording holds that group alone.
ONLY_MUSIC = "volume_master = 10\nvolume_speech = 0\nvolume_music = 10\nvolume_sfx = 0\nvolume_car = 0\nvolume_tire = 0\n"
ONLY_CAR = "volume_master = 10\nvolume_speech = 0\nvolume_music = 0\nvolume_sfx = 0\nvolume_car = 10\nvolume_tire = 0\n"
# The engine loop's note (22050 Hz over a 242-sample period) at idle's pitch 0.6.
IDLE = 0.6 * 22050 / 242


def power(values, frequency, rate):
    """Goertzel: the signal's power at one frequency."""
    coefficient = 2 * math.cos(2 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for v in values:
        s1, s2 = v + coefficient * s1 - s2, s1
    return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / max(len(values), 1) ** 2


def pitch(values, rate, low=40.0, high=260.0):
    """The fundamental of a window by normalised autocorrelation: the first
    lag whose correlation comes near the best one, so the octave below a
    strong second harmonic is not taken."""
    mean = sum(values) / len(values)
    x = [v - mean for v in values]
    energy = sum(v * v for v in x)
    if energy <= 0:
        return None
    first, last = int(rate / high), int(rate / low)
    scores = []
    for lag in range(first, last + 1):
        scores.append(sum(a * b for a, b in zip(x, x[lag:])) / energy * len(x) / (len(x) - lag))
    best = max(scores)
    if best < 0.5:
        return None
    for i in range(1, len(scores) - 1):
        if scores[i] >= 0.85 * best and scores[i] >= scores[i - 1] and scores[i] >= scores[i + 1]:
            return rate / (first + i)
    return rate / (first + scores.index(best))


def decimated(values, factor):
    return [sum(values[i:i + factor]) / factor for i in range(0, len(values) - factor + 1, factor)]


class Capture:
    """Both channels of the captured WAV as compact arrays: a run of a minute
    fills tens of megabytes at the null device's pace."""

    def __init__(self, path):
        data = path.read_bytes()
        fmt = data.index(b"fmt ") + 8
        _, channels, self.rate, _, _, bits = struct.unpack_from("<HHIIHH", data, fmt)
        body = data[data.index(b"data") + 8:]
        if bits == 32:
            values = array("f")
            values.frombytes(body[:len(body) // 4 * 4])
        else:
            values = array("f", (v / 32768.0 for v in array("h", body[:len(body) // 2 * 2])))
        self.left = values[0::channels]
        self.right = values[1::channels] if channels > 1 else self.left

    def first_loud(self, values, threshold):
        return next((i for i, v in enumerate(values) if abs(v) > threshold), None)

    def last_loud(self, values, threshold):
        return next((i for i in range(len(values) - 1, -1, -1) if abs(values[i]) > threshold), None)


class GameSound(unittest.TestCase):
    def setUp(self):
        if not (TEST_BIN / "velk.exe").exists():
            self.skipTest("velk.exe not built")

    def test_the_menu_plays_its_first_song_and_the_next_after_it(self):
        code, lines, folder = run_live(
            "velk-menu-music", ["-data", windows_path(demo_game()), "-res", "640x480"],
            lambda line: line.startswith("Ton: Lied 20 "), files={"velk.ini": ONLY_MUSIC})
        self.assertEqual(code, 0, lines)
        sound = [line for line in lines if line.startswith("Ton")]
        self.assertEqual(sound[0], "Ton: DirectSound 44100 Hz 16 Bit Stereo, Puffer 500 ms, Vorlauf 100 ms", sound)
        # The first menu song is song 19 from stream 20; when it ends the next menu song follows.
        self.assertEqual(sound[1:3], ["Ton: Lied 19 (Strom 20), Menü", "Ton: Lied 20 (Strom 21), Menü"], sound)
        self.assertFalse([line for line in sound if "nicht lesbar" in line or line.startswith("Ton aus")], sound)

        # Song 19 (the demo's stream 20) holds a bass note under its tune at
        # half its root, 196 Hz x 2^(4/12); the next song's bass lies at
        # 164.8 Hz. Both sides carry the song, which is mono.
        recording = Capture(folder / "capture.wav")
        first = recording.first_loud(recording.left, 0.01)
        self.assertIsNotNone(first, "the menu music did not reach the device")
        rate = recording.rate
        bass = 196.0 * 2 ** (4 / 12) / 2
        for side in (recording.left, recording.right):
            opening = side[first + rate // 10:first + rate]
            at_bass = power(opening, bass, rate)
            for other in (bass * 2 ** (-3 / 12), bass * 2 ** (3 / 12), 164.8, 300.0):
                self.assertGreater(at_bass, 8 * power(opening, other, rate), other)

    def race_pitches(self, extra, last_line):
        """Runs a quick race of the first car with only the car group heard
        until `last_line`; returns the log and the engine's pitch in about
        eighty windows of 0.1 s spread over the whole engine sound, in order."""
        code, lines, folder = run_live(
            "velk-race-sound", ["-data", windows_path(demo_game()), "-mode", "race", "-track", "1001",
                                "-opponents", "0", "-tune", "2", "-res", "640x480", *extra],
            lambda line: line.startswith(last_line), linger=0.5, files={"velk.ini": ONLY_CAR})
        self.assertEqual(code, 0, lines)
        recording = Capture(folder / "capture.wav")
        first = recording.first_loud(recording.left, 0.01)
        last = recording.last_loud(recording.left, 0.01)
        self.assertIsNotNone(first, "no engine sound reached the device")
        factor = 4
        rate = recording.rate / factor
        span = int(recording.rate * 0.1)
        stride = max(span, (last - first) // 80)
        pitches = []
        for start in range(first, last - span, stride):
            p = pitch(decimated(recording.left[start:start + span], factor), rate)
            if p:
                pitches.append(p)
        self.assertGreater(len(pitches), 40)
        return lines, pitches

    def test_a_car_standing_on_the_grid_idles_at_the_loops_idle_pitch(self):
        # No driver: the car stands with its engine at idle speed through the
        # countdown and the race, so the whole recording holds the idle note.
        # The null device's pace may repeat or drop stretches of it, never change it.
        lines, pitches = self.race_pitches([], "Stand 0:05")
        self.assertIn("Ton: Auto 0, Motor 2, Reifen 2, Nitro 2", lines)
        for value in pitches:
            self.assertAlmostEqual(value, IDLE, delta=IDLE * 0.05, msg=pitches)

    def test_a_race_logs_its_sounds_and_the_engine_pitch_rises_with_speed(self):
        # The first car is of engine family 2; at tuning level 2 the demo
        # lacks its gear-shift bank on purpose, so only the engine sounds in
        # the car group.
        lines, pitches = self.race_pitches(["-autodrive"], "Stand 0:10")
        sound = [line for line in lines if line.startswith("Ton")]
        self.assertIn("Ton: Lied 0 (Strom 1), Rennen", sound)
        self.assertIn("Ton: Auto 0, Motor 2, Reifen 2, Nitro 2", sound)
        missing = [line for line in sound if line.startswith("Ton: Datei nicht lesbar: ")]
        # One line for each of the two gear-shift sounds, then silence for them.
        self.assertEqual(len(missing), 2, sound)
        for line in missing:
            self.assertTrue(re.search(r"\\Sound\\CAR_2\\ENG_UG_2\\SHIFTING_MED_MB\.abk$", line), line)
        self.assertTrue(any(line.startswith("Stand 0:05") for line in lines), lines)

        # The path driver holds the brake on the grid, which at a standstill
        # is reverse throttle: the engine revs in neutral from the first
        # frames of the countdown, so this recording need not begin at idle.
        # Driving, the revs rise with the speed through each gear: the pitch
        # climbs well above idle, and never beyond the full-revs pitch of 2.0.
        self.assertGreater(max(pitches), 1.8 * IDLE)
        self.assertLess(max(pitches), 2.0 / 0.6 * IDLE * 1.08)
        self.assertGreater(min(pitches), IDLE * 0.95)
        rising = sum(1 for a, b in zip(pitches, pitches[1:]) if b > a * 1.02)
        self.assertGreater(rising, 5)


if __name__ == "__main__":
    main()
