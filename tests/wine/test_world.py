"""The demo city on the Direct3D device: loading, its log line and a picture."""
import unittest

from winetest import Bitmap, demo_game, main, run_program, windows_path


class DemoCity(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # On the start straight, 1.5 above the road, looking along it.
        cls.probe = run_program("velk-world-probe.exe",
                              ["-data", windows_path(demo_game()), "-shot", "shot.bmp",
                               "-cam", "0", "-200", "1.5", "0"])

    def test_loads_with_its_counts(self):
        self.assertEqual(self.probe.code, 0, self.probe.log)
        lines = [line for line in self.probe.log_lines() if line.startswith("Stadt NORD (Strecke 1001, ")]
        self.assertEqual(len(lines), 1, self.probe.log)
        line = lines[0]
        self.assertIn("STREAMNORD.BUN): ", line)
        self.assertIn("(0 Formate offen)", line)
        self.assertIn("0 Texturen fehlen, Himmel ja", line)
        self.assertIn("1 Texturanimationen", line)
        area = [line for line in self.probe.log_lines() if line.startswith("Welt: Bereich ")]
        self.assertEqual(len(area), 1, self.probe.log)
        self.assertNotIn("Bereich -1", area[0])

    def test_picture_shows_sky_above_and_road_below(self):
        bmp = Bitmap(self.probe.folder / "shot.bmp")
        r, g, b = bmp.pixel(320, 20)
        self.assertGreater(b, r, "sky at the top")
        self.assertGreater(b, 40, "sky at the top")
        r, g, b = bmp.pixel(320, 460)
        self.assertGreater(min(r, g, b), 20, "road at the bottom")
        self.assertLess(max(r, g, b) - min(r, g, b), 40, "grey road at the bottom")

    def test_a_missing_stream_file_fails_with_its_path(self):
        import shutil
        import tempfile
        from pathlib import Path
        work = Path(tempfile.mkdtemp(prefix="velk-world-"))
        try:
            game = work / "game"
            shutil.copytree(demo_game(), game)
            (game / "Tracks" / "STREAMNORD_1001.BUN").unlink()
            run = run_program("velk-world-probe.exe", ["-data", windows_path(game), "-shot", "shot.bmp"])
            self.assertEqual(run.code, 1, run.log)
            failures = [line for line in run.log_lines() if line.startswith("Fehler: Datei nicht lesbar: ")]
            self.assertEqual(len(failures), 1, run.log)
            self.assertTrue(failures[0].endswith("STREAMNORD_1001.BUN"), failures[0])
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
