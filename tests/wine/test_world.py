"""The demo city on the Direct3D device: loading, its log line and pictures
drawn by the world renderer from the start straight."""
import re
import shutil
import tempfile
import unittest
from pathlib import Path

from winetest import Bitmap, demo_game, main, run_program, windows_path

# On the start straight, 1.5 above the road, looking along it.
CAMERA = ["-cam", "0", "-200", "1.5", "0"]


def probe(*extra):
    return run_program("velk-world-probe.exe",
                       ["-data", windows_path(demo_game()), "-shot", "shot.bmp", *CAMERA, *extra])


def region_mean(bmp, x0, y0, x1, y1):
    total = [0, 0, 0]
    count = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            for i, v in enumerate(bmp.pixel(x, y)):
                total[i] += v
            count += 1
    return [t / count for t in total]


class DemoCity(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.plain = probe("-reflection", "0")
        cls.mirrored = probe("-reflection", "2")
        cls.lit = probe("-reflection", "2", "-headlight")
        cls.unlit_lamps = probe("-reflection", "2", "-noflares")

    def test_loads_with_its_counts(self):
        self.assertEqual(self.plain.code, 0, self.plain.log)
        lines = [line for line in self.plain.log_lines() if line.startswith("Stadt NORD (Strecke 1001, ")]
        self.assertEqual(len(lines), 1, self.plain.log)
        line = lines[0]
        self.assertIn("STREAMNORD.BUN): ", line)
        self.assertIn("(0 Formate offen)", line)
        self.assertIn("0 Texturen fehlen, Himmel ja", line)
        self.assertIn("1 Texturanimationen", line)
        frame = [line for line in self.plain.log_lines() if line.startswith("Welt: Bereich ")]
        self.assertEqual(len(frame), 1, self.plain.log)
        self.assertNotIn("Bereich -1", frame[0])

    def test_sky_above_and_road_below(self):
        bmp = Bitmap(self.plain.folder / "shot.bmp")
        r, g, b = bmp.pixel(320, 20)
        self.assertGreater(b, r + 20, "sky at the top")
        r, g, b = bmp.pixel(320, 460)
        self.assertGreater(min(r, g, b), 15, "road at the bottom")
        self.assertLess(max(r, g, b) - min(r, g, b), 40, "grey road at the bottom")

    def test_the_road_reflects_the_city(self):
        self.assertEqual(self.mirrored.code, 0, self.mirrored.log)
        frame = [line for line in self.mirrored.log_lines() if line.startswith("Welt: ")][0]
        self.assertGreater(int(re.search(r"(\d+) Spiegelobjekte", frame).group(1)), 0, frame)
        plain = Bitmap(self.plain.folder / "shot.bmp")
        mirrored = Bitmap(self.mirrored.folder / "shot.bmp")
        # The glass building on the left shows in the wet road below it.
        road_plain = region_mean(plain, 40, 300, 140, 360)
        road_mirrored = region_mean(mirrored, 40, 300, 140, 360)
        self.assertGreater(road_mirrored[2], road_plain[2] + 10, (road_plain, road_mirrored))
        # The sky is the same with or without the reflection.
        self.assertEqual(plain.pixel(320, 20), mirrored.pixel(320, 20))

    def test_lamps_glow(self):
        frame = [line for line in self.mirrored.log_lines() if line.startswith("Welt: ")][0]
        self.assertGreater(int(re.search(r"(\d+) Flares", frame).group(1)), 0, frame)
        self.assertEqual(self.unlit_lamps.code, 0, self.unlit_lamps.log)
        self.assertIn(" 0 Flares", [line for line in self.unlit_lamps.log_lines() if line.startswith("Welt: ")][0])

        # The nearest street lamp's head hangs over the right side of the road:
        # against the same view without flares, it glows there (the lamp's own
        # white head is in both pictures, so the glowing area is counted).
        def glowing(run):
            bmp = Bitmap(run.folder / "shot.bmp")
            return sum(1 for x in range(340, 440) for y in range(110, 200) if sum(bmp.pixel(x, y)) > 600)

        self.assertGreater(glowing(self.mirrored), glowing(self.unlit_lamps) + 30,
                           (glowing(self.mirrored), glowing(self.unlit_lamps)))
        # Away from the lamps the two pictures are the same.
        self.assertEqual(Bitmap(self.mirrored.folder / "shot.bmp").pixel(320, 20),
                         Bitmap(self.unlit_lamps.folder / "shot.bmp").pixel(320, 20))

    def test_headlights_light_the_scenery_ahead(self):
        self.assertEqual(self.lit.code, 0, self.lit.log)
        dark = region_mean(Bitmap(self.mirrored.folder / "shot.bmp"), 460, 100, 600, 220)
        lit = region_mean(Bitmap(self.lit.folder / "shot.bmp"), 460, 100, 600, 220)
        self.assertGreater(sum(lit), sum(dark) + 30, (dark, lit))

    def test_the_environment_cube_map_shows_the_city(self):
        run = probe("-reflection", "2", "-cubemap")
        self.assertEqual(run.code, 0, run.log)
        lines = [line for line in run.log_lines() if line.startswith("Umgebung: Helligkeit der Seiten ")]
        self.assertEqual(len(lines), 1, run.log)
        faces = [int(value) for value in lines[0].split()[4:]]
        self.assertEqual(len(faces), 6, lines[0])
        # Every face was drawn (none left cleared or unreadable), and the city
        # looks different in different directions: sky above, road below.
        self.assertTrue(all(face > 10 for face in faces), lines[0])
        self.assertGreater(max(faces) - min(faces), 15, lines[0])
        # Drawing the cube map first leaves the view itself as it was.
        self.assertEqual(Bitmap(run.folder / "shot.bmp").pixel(320, 20),
                         Bitmap(self.mirrored.folder / "shot.bmp").pixel(320, 20))

    def test_a_missing_stream_file_fails_with_its_path(self):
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
