"""The race's effects frame under Wine: the targets at the window's size, the
speed blur while the test pilot drives, the statistics once per race second,
and a picture at speed that keeps the scene's colours."""
import re
import unittest

from winetest import Bitmap, demo_game, main, run_engine, windows_path

AT_SPEED = ["-mode", "race", "-track", "1001", "-laps", "1", "-opponents", "0", "-traffic", "0", "-testpilot",
            "-res", "640x480", "-shot", "shot.bmp", "-shot-at", "12", "-fixed-dt", "0.05", "-background",
            "-quit", "14"]

STATISTICS = re.compile(r"Effekte: Auge ([\d.]+) m/s, Unschärfe t ([\d.]+) Blendfaktor (\d+) \((\S+(?: \S+)?)\), "
                        r"Partikel \d+ in \d+ Gruppen, Schlupf Spieler max [\d.]+ m/s, Qualm [\d.]+, "
                        r"Lichtschein \d+ Vierecke, Unschärfe-Durchläufe (\d+)$")


class BlurAtSpeed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.race = run_engine(["-data", windows_path(demo_game()), *AT_SPEED])

    def statistics(self):
        return [STATISTICS.match(line) for line in self.race.log_lines() if line.startswith("Effekte: Auge")]

    def test_targets_follow_the_back_buffer(self):
        self.assertEqual(self.race.code, 0, self.race.log)
        self.assertIn("Effekte: Szenenziel 640x480, Unschärfeziele 320x240 (A8R8G8B8)", self.race.log_lines())
        self.assertNotIn("Effekte: Render-Targets nicht anlegbar, zeichne ohne Nachbearbeitung", self.race.log_lines())

    def test_statistics_every_race_second_with_blur_at_speed(self):
        stats = self.statistics()
        self.assertTrue(all(stats), [line for line in self.race.log_lines() if line.startswith("Effekte: Auge")])
        # About one line per race second of the 14 s run.
        self.assertGreaterEqual(len(stats), 12, len(stats))
        self.assertLessEqual(len(stats), 15, len(stats))
        passes = [int(m.group(5)) for m in stats]
        self.assertEqual(passes, sorted(passes))
        fast = [m for m in stats if float(m.group(1)) > 30]
        self.assertTrue(fast, "the test pilot never got the camera past 30 m/s")
        for m in fast:
            self.assertGreater(float(m.group(2)), 0, m.group(0))
            self.assertEqual(m.group(4), "an", m.group(0))
        self.assertGreater(passes[-1], 0)

    def test_picture_at_speed_keeps_the_scene(self):
        self.assertIn("Bild shot.bmp (Modus race): gespeichert", self.race.log_lines())
        bmp = Bitmap(self.race.folder / "shot.bmp")
        r, g, b = bmp.pixel(320, 5)
        self.assertGreater(b, r + 20, "sky above")
        r, g, b = bmp.pixel(320, 470)
        self.assertLess(max(r, g, b) - min(r, g, b), 40, "grey road below")


if __name__ == "__main__":
    main()
