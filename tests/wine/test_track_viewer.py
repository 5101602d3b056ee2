"""The mode "track" of velk.exe on the demo city: its start, its camera
option, the wall outline and its pictures."""
import unittest

from winetest import Bitmap, demo_game, main, run_engine, windows_path

ABOVE_THE_START = "0,-185,40,-90,-55"


def viewer(*extra):
    return run_engine(["-data", windows_path(demo_game()), "-mode", "track", "-track", "1001", "-res", "640x480",
                       "-shot", "shot.bmp", "-shot-at", "0.2", "-quit", "0.3", "-fixed-dt", "0.1", "-background",
                       *extra])


def count(bmp, test):
    return sum(1 for y in range(0, 480, 2) for x in range(0, 640, 2) if test(bmp.pixel(x, y)))


def yellow(p):
    return p[0] > 200 and p[1] > 170 and p[2] < 110


class TrackViewer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.start = viewer()
        cls.red = viewer("-paint", "GLOSS_L1_COLOR03")
        cls.above = viewer("-cam", ABOVE_THE_START)
        cls.walls = viewer("-cam", ABOVE_THE_START, "-walls")

    def test_starts_at_the_first_route_node(self):
        self.assertEqual(self.start.code, 0, self.start.log)
        lines = self.start.log_lines()
        self.assertIn("Strecke 1001: Start (0.0, -200.0, 0.0)", lines)
        self.assertIn("Bild shot.bmp (Modus track): gespeichert", lines)
        self.assertFalse([line for line in lines if "keine Cubemap" in line], self.start.log)

    def test_looks_along_the_road_from_behind_the_start(self):
        bmp = Bitmap(self.start.folder / "shot.bmp")
        r, g, b = bmp.pixel(320, 5)
        self.assertGreater(b, r + 20, "sky above")
        r, g, b = bmp.pixel(320, 400)
        self.assertLess(max(r, g, b) - min(r, g, b), 40, "grey road below")
        self.assertGreater(min(r, g, b), 15, "grey road below")

    def test_the_car_stands_at_the_start_in_front_of_the_camera(self):
        self.assertEqual(self.red.code, 0, self.red.log)

        def blue(run):
            bmp = Bitmap(run.folder / "shot.bmp")
            return sum(1 for y in range(190, 260) for x in range(280, 360)
                       if (lambda p: p[2] > p[0] + 60 and p[2] > 120)(bmp.pixel(x, y)))

        # The default car's blue paint in the middle of the picture, where the
        # camera looks; painted red, the same place holds no blue: it is the car.
        stock, red = blue(self.start), blue(self.red)
        self.assertGreater(stock, 150, (stock, red))
        self.assertLess(red, stock // 5, (stock, red))

    def test_camera_option_moves_the_view(self):
        self.assertEqual(self.above.code, 0, self.above.log)
        start, above = Bitmap(self.start.folder / "shot.bmp"), Bitmap(self.above.folder / "shot.bmp")
        differing = sum(1 for y in range(0, 480, 8) for x in range(0, 640, 8)
                        if sum(abs(a - b) for a, b in zip(start.pixel(x, y), above.pixel(x, y))) > 60)
        self.assertGreater(differing, 1000)
        # Looking down from above: no sky at the top any more.
        r, g, b = above.pixel(320, 5)
        self.assertFalse(b > r + 20 and b > 120, (r, g, b))

    def test_walls_option_outlines_the_walls(self):
        self.assertEqual(self.walls.code, 0, self.walls.log)
        without = count(Bitmap(self.above.folder / "shot.bmp"), yellow)
        outlined = count(Bitmap(self.walls.folder / "shot.bmp"), yellow)
        self.assertGreater(outlined, without + 20, (without, outlined))


if __name__ == "__main__":
    main()
