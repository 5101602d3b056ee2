"""The window, the Direct3D device and the presented picture, through screenshots."""
import unittest

from winetest import Bitmap, main, run_program

RED, GREEN, BLUE, WHITE, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)


def probe(*args):
    run = run_program("velk-display-probe.exe", ["-shot", "shot.bmp", *args], timeout=300)
    return run, run.folder / "shot.bmp"


class PresentedPicture(unittest.TestCase):
    def check_quadrants(self, bmp, x, y, width, height):
        """The four quadrants of the picture placed at (x, y, width, height)."""
        for (fx, fy), colour in (((0.25, 0.25), RED), ((0.75, 0.25), GREEN), ((0.25, 0.75), BLUE),
                                 ((0.75, 0.75), WHITE)):
            self.assertEqual(bmp.pixel(int(x + fx * width), int(y + fy * height)), colour, (fx, fy))
        # Just inside each edge of the picture, no border colour.
        self.assertEqual(bmp.pixel(x + 1, y + 1), RED)
        self.assertEqual(bmp.pixel(x + width - 2, y + height - 2), WHITE)

    def test_picture_fills_a_640_by_480_window(self):
        run, shot = probe("-res", "640x480", "-integer", "1")
        self.assertEqual(run.code, 0, run.log)
        bmp = Bitmap(shot)
        self.assertEqual((bmp.width, bmp.height), (640, 480))
        self.check_quadrants(bmp, 0, 0, 640, 480)
        self.assertIn("D3D9-Gerät 640x480", run.log_lines())
        self.assertIn("Anzeige: windowed, Fenster 640x480, Bildpuffer 640x480, Oberfläche ganzzahlig, Ränder unscharf",
                      run.log_lines())

    def test_integer_scaling_snaps_to_a_whole_factor_with_black_borders(self):
        run, shot = probe("-res", "1400x1000", "-integer", "1", "-borders", "black")
        self.assertEqual(run.code, 0, run.log)
        bmp = Bitmap(shot)
        self.assertEqual((bmp.width, bmp.height), (1400, 1000))
        self.check_quadrants(bmp, 60, 20, 1280, 960)
        for x, y in ((30, 500), (1370, 500), (700, 10), (700, 990), (59, 21), (1340, 979)):
            self.assertEqual(bmp.pixel(x, y), BLACK, (x, y))

    def test_free_scaling_fills_the_height(self):
        run, shot = probe("-res", "1400x1000", "-integer", "0", "-borders", "black")
        self.assertEqual(run.code, 0, run.log)
        bmp = Bitmap(shot)
        # Scale 1000/480: 1333.3 x 1000 at x = 33.
        self.check_quadrants(bmp, 34, 0, 1332, 1000)
        self.assertEqual(bmp.pixel(20, 500), BLACK)
        self.assertIn("Oberfläche frei, Ränder schwarz", run.log)

    def test_blurred_borders_show_the_picture_darkened(self):
        run, shot = probe("-res", "1400x1000", "-integer", "1", "-borders", "blur")
        self.assertEqual(run.code, 0, run.log)
        bmp = Bitmap(shot)
        self.check_quadrants(bmp, 60, 20, 1280, 960)
        # The left border at the top shows the red quadrant, stretched and
        # darkened to about 0x60/0xff; at the bottom right the white one.
        r, g, b = bmp.pixel(10, 100)
        self.assertTrue(60 <= r <= 110 and g < 30 and b < 30, (r, g, b))
        r, g, b = bmp.pixel(1390, 900)
        self.assertTrue(all(60 <= c <= 110 for c in (r, g, b)), (r, g, b))
        self.assertNotIn("Ränder: Render-Targets nicht anlegbar, schwarz statt unscharf", run.log_lines())

    def test_borderless_window_covers_the_monitor(self):
        run, shot = probe("-window", "borderless", "-integer", "1", "-borders", "black")
        self.assertEqual(run.code, 0, run.log)
        bmp = Bitmap(shot)
        self.assertEqual((bmp.width, bmp.height), (1920, 1200))  # the Xvfb screen
        self.assertIn("Anzeige: borderless, Bildpuffer 1920x1200", run.log_lines())
        # Scale 2.5 would not fit, 3 overshoots too far: whole factor 2.
        self.check_quadrants(bmp, 320, 120, 1280, 960)

    def test_overshooting_whole_factor_is_cropped(self):
        run, shot = probe("-res", "1200x900", "-integer", "1")
        self.assertEqual(run.code, 0, run.log)
        bmp = Bitmap(shot)
        # Free scale 1.875 rounds to 2: 1280 x 960 at (-40, -30), cropped.
        self.assertEqual(bmp.pixel(0, 0), RED)
        self.assertEqual(bmp.pixel(1199, 899), WHITE)
        # The quadrants meet at picture (320, 240): back buffer (600, 450).
        self.assertEqual(bmp.pixel(599, 449), RED)
        self.assertEqual(bmp.pixel(600, 449), GREEN)
        self.assertEqual(bmp.pixel(599, 450), BLUE)
        self.assertEqual(bmp.pixel(600, 450), WHITE)



if __name__ == "__main__":
    main()
