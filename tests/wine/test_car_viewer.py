"""The mode "car" of velk.exe: the demo game's default car on its turntable,
its paint and its rims."""
import unittest

from winetest import Bitmap, demo_game, main, run_engine, windows_path

CLEAR = (0x3C, 0x42, 0x50)


def viewer(*extra):
    # At 3.9 s the turntable has turned the car side-on to the camera.
    return run_engine(["-data", windows_path(demo_game()), "-mode", "car", "-res", "640x480", "-shot", "shot.bmp",
                       "-shot-at", "3.9", "-quit", "4", "-fixed-dt", "0.1", "-background", *extra])


def pixels(run):
    bmp = Bitmap(run.folder / "shot.bmp")
    return [bmp.pixel(x, y) for y in range(0, 480, 2) for x in range(0, 640, 2)]


class CarViewer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stock = viewer()
        cls.red = viewer("-paint", "GLOSS_L1_COLOR03")
        cls.rims = viewer("-rim", "SPOKE5_18_25")

    def test_shows_the_default_car_on_the_clear_colour(self):
        self.assertEqual(self.stock.code, 0, self.stock.log)
        lines = self.stock.log_lines()
        self.assertIn("Bild shot.bmp (Modus car): gespeichert", lines)
        self.assertTrue([line for line in lines if line.startswith("Auto RX7: ")], self.stock.log)
        self.assertFalse([line for line in lines if line.startswith("Fehler")], self.stock.log)
        bmp = Bitmap(self.stock.folder / "shot.bmp")
        for corner in ((2, 2), (637, 2), (2, 477), (637, 477)):
            self.assertEqual(bmp.pixel(*corner), CLEAR)
        car = [p for p in pixels(self.stock) if p != CLEAR]
        self.assertGreater(len(car), 3000)
        # The default paint is blue.
        blue = [p for p in car if p[2] > p[0] + 60]
        self.assertGreater(len(blue), 1500)

    def test_paint_changes_the_body_colour(self):
        self.assertEqual(self.red.code, 0, self.red.log)
        car = [p for p in pixels(self.red) if p != CLEAR]
        red = [p for p in car if p[0] > p[2] + 60]
        blue = [p for p in car if p[2] > p[0] + 60]
        self.assertGreater(len(red), 1500)
        self.assertLess(len(blue), 200)

    def test_rim_changes_the_wheels(self):
        self.assertEqual(self.rims.code, 0, self.rims.log)
        self.assertIn("Felge SPOKE5_18_25", "\n".join(self.rims.log_lines()))
        stock, rims = pixels(self.stock), pixels(self.rims)
        differing = sum(1 for a, b in zip(stock, rims) if sum(abs(x - y) for x, y in zip(a, b)) > 60)
        self.assertGreater(differing, 100)

    def test_unknown_paint_fails_with_its_message(self):
        run = viewer("-paint", "NO_SUCH_PAINT")
        # The car mode cannot be built and the menu it falls back to has no package to show.
        self.assertEqual(run.code, 1, run.log)
        self.assertTrue([line for line in run.log_lines()
                         if "Lack 'NO_SUCH_PAINT' nicht in der Teile-Datenbank" in line], run.log)


if __name__ == "__main__":
    main()
