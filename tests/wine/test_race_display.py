"""The in-race display of velk.exe on the demo game: screenshots during a
circuit, a drift and a drag race show each display's elements in their
places, the cars on the track map, and the display's log lines."""
import unittest

from winetest import Bitmap, demo_game, main, run_engine, windows_path

# The picture is 640 x 480, so the display's 640 x 480 units are pixels.
COMMON = ["-mode", "race", "-traffic", "0", "-res", "640x480", "-shot", "shot.bmp", "-shot-at", "4.0",
          "-fixed-dt", "0.05", "-background", "-testpilot"]


def race(*args):
    run = run_engine(["-data", windows_path(demo_game()), *COMMON, *args])
    return run, Bitmap(run.folder / "shot.bmp")


def near(pixel, rgb, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, rgb))


def colour(argb):
    return (argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF)


POSITION, LAP, DRIFT, LEADER, HEAT, MAP = map(colour, (0xFF1030C0, 0xFF10A040, 0xFFC010C0, 0xFF6010A0, 0xFFE07010,
                                                        0xFF30D0D0))


class DisplayTest(unittest.TestCase):
    def check_run(self, run, package):
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        self.assertIn("Bild shot.bmp (Modus race): gespeichert", lines)
        self.assertFalse([line for line in lines if "fehlt" in line and line.startswith("INGAMEB.BUN")], package)
        loaded = [line for line in lines if line.startswith("HUD: ")]
        self.assertEqual(len(loaded), 1, loaded)
        self.assertRegex(loaded[0], r"^HUD: \d+ Texturen, 2 Schriften, Karte da$")

    def check_map(self, bmp):
        # The map's frame along the left edge of its 120 x 120 square at (500, 330).
        self.assertTrue(near(bmp.pixel(502, 390), MAP), bmp.pixel(502, 390))
        # The player's red dot somewhere on the map.
        red = [(x, y) for y in range(334, 446) for x in range(504, 616)
               if (lambda p: p[0] > 200 and p[1] < 90 and p[2] < 90)(bmp.pixel(x, y))]
        self.assertGreaterEqual(len(red), 4)


class CircuitDisplay(DisplayTest):
    @classmethod
    def setUpClass(cls):
        cls.engine, cls.bmp = race("-track", "1001", "-opponents", "3")

    def test_loads_the_single_race_display(self):
        self.check_run(self.engine, "HUD_SingleRace.fng")

    def test_position_and_lap_backings_in_the_top_corners(self):
        self.assertTrue(near(self.bmp.pixel(14, 31), POSITION), self.bmp.pixel(14, 31))
        self.assertTrue(near(self.bmp.pixel(626, 31), LAP), self.bmp.pixel(626, 31))

    def test_texts_are_drawn_over_the_backing(self):
        # The place number in white glyphs on the blue backing.
        white = [(x, y) for y in range(30, 72) for x in range(30, 60) if min(self.bmp.pixel(x, y)) > 200]
        self.assertGreater(len(white), 5)

    def test_cars_on_the_track_map(self):
        self.check_map(self.bmp)


class DriftDisplay(DisplayTest):
    @classmethod
    def setUpClass(cls):
        cls.engine, cls.bmp = race("-track", "1001", "-event", "drift")

    def test_loads_the_drift_display(self):
        self.check_run(self.engine, "HUD_Drift.fng")

    def test_points_backing_and_one_leader_board_entry(self):
        self.assertTrue(near(self.bmp.pixel(196, 29), DRIFT), self.bmp.pixel(196, 29))
        self.assertTrue(near(self.bmp.pixel(8, 82), LEADER), self.bmp.pixel(8, 82))
        # The player alone on the board: the second entry's backing is hidden.
        self.assertFalse(near(self.bmp.pixel(8, 108), LEADER), self.bmp.pixel(8, 108))

    def test_no_place_in_a_drift(self):
        self.assertFalse(near(self.bmp.pixel(14, 31), POSITION), self.bmp.pixel(14, 31))

    def test_cars_on_the_track_map(self):
        self.check_map(self.bmp)


class DragDisplay(DisplayTest):
    @classmethod
    def setUpClass(cls):
        cls.engine, cls.bmp = race("-track", "1002", "-event", "drag")

    def test_loads_the_drag_display(self):
        self.check_run(self.engine, "drag_HUD_test.fng")

    def test_heat_gauge_and_place(self):
        self.assertTrue(near(self.bmp.pixel(570, 360), HEAT), self.bmp.pixel(570, 360))
        self.assertTrue(near(self.bmp.pixel(14, 31), POSITION), self.bmp.pixel(14, 31))
        # No lap counter in a drag.
        self.assertFalse(near(self.bmp.pixel(626, 31), LAP), self.bmp.pixel(626, 31))


if __name__ == "__main__":
    main()
