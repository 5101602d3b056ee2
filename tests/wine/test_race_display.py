"""The in-race display of velk.exe on the demo game: screenshots during a
circuit, a drift and a drag race show each display's elements in their
places, the cars on the track map, and the display's log lines."""
import math
import shutil
import tempfile
import unittest
from pathlib import Path

from winetest import WORK, Bitmap, demo_game, main, run_engine, windows_path

# The picture is 640 x 480, so the display's 640 x 480 units are pixels.
COMMON = ["-mode", "race", "-traffic", "0", "-res", "640x480", "-shot", "shot.bmp", "-shot-at", "4.0",
          "-fixed-dt", "0.05", "-background", "-testpilot"]


def race(*args, game=None, at="4.0"):
    options = [*COMMON, *args]
    options[options.index("-shot-at") + 1] = at
    run = run_engine(["-data", windows_path(game or demo_game()), *options])
    return run, Bitmap(run.folder / "shot.bmp")


def name_hash(text):
    h = 0xFFFFFFFF
    for byte in text.encode():
        h = (h * 33 + byte) & 0xFFFFFFFF
    return h


def game_without_map(track):
    """A copy of the demo game whose in-game bundle names its map for another track."""
    folder = Path(tempfile.mkdtemp(prefix="no-map-", dir=WORK))
    shutil.copytree(demo_game(), folder / "game")
    bundle = folder / "game" / "Global" / "INGAMEB.BUN"
    data = bundle.read_bytes()
    old, new = f"TRACK{track}_MAP", f"TRACK{track + 8000}_MAP"
    assert data.count(old.encode()) == 1 and data.count(name_hash(old).to_bytes(4, "little")) == 1
    data = data.replace(old.encode(), new.encode()).replace(name_hash(old).to_bytes(4, "little"),
                                                            name_hash(new).to_bytes(4, "little"))
    bundle.write_bytes(data)
    return folder / "game"


def near(pixel, rgb, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, rgb))


def colour(argb):
    return (argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF)


POSITION, LAP, DRIFT, LEADER, HEAT, MAP = map(colour, (0xFF1030C0, 0xFF10A040, 0xFFC010C0, 0xFF6010A0, 0xFFE07010,
                                                        0xFF30D0D0))
NEEDLE, RPM_BAR, NOS_BAR = map(colour, (0xFFFF3030, 0xFFFF9020, 0xFF2080FF))
# The demo gauges in pixels: the needles' pivots and length, the bars' left
# end, length and rows.
TACH_PIVOT, DRIFT_PIVOT, NEEDLE_LENGTH = (135, 425), (320, 450), 26
BAR_LEFT, BAR_LENGTH, RPM_ROW, NOS_ROW = 20, 140, 454, 386
# The tachometer's needle: -120 degrees at rest, +120 at the redline.
TACH_ZERO, TACH_SWEEP = -120, 240


def bar_share(bmp, row, rgb):
    """How much of a bar is drawn, from its left end."""
    return sum(near(bmp.pixel(x, row), rgb, 30) for x in range(BAR_LEFT, BAR_LEFT + BAR_LENGTH)) / BAR_LENGTH


def needle_angle(bmp, pivot):
    """Degrees clockwise from straight up of the needle's pixels around its pivot, or None."""
    px, py = pivot
    dx = dy = count = 0
    for y in range(py - NEEDLE_LENGTH - 2, py + NEEDLE_LENGTH + 3):
        for x in range(px - NEEDLE_LENGTH - 2, px + NEEDLE_LENGTH + 3):
            if near(bmp.pixel(x, y), NEEDLE, 30):
                dx, dy, count = dx + x - px, dy + y - py, count + 1
    if count < NEEDLE_LENGTH:
        return None
    return math.degrees(math.atan2(dx, -dy))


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


class Gauges(unittest.TestCase):
    """The tachometer's needle and bar show the same revs; a standing car at
    the countdown is the control picture for one at speed."""

    @classmethod
    def setUpClass(cls):
        # A car with nitrous.
        cls.control = race("-track", "1001", "-opponents", "0", "-car", "ORKAN", at="1.0")
        cls.moving = race("-track", "1001", "-opponents", "0", "-car", "ORKAN")
        cls.drift_control = race("-track", "1001", "-event", "drift", at="1.0")
        cls.drift = race("-track", "1001", "-event", "drift")

    def test_needle_and_bar_agree_on_the_revs(self):
        shares = []
        for run, bmp in (self.control, self.moving):
            self.assertEqual(run.code, 0, run.log)
            share = bar_share(bmp, RPM_ROW, RPM_BAR)
            angle = needle_angle(bmp, TACH_PIVOT)
            self.assertIsNotNone(angle, "no tachometer needle")
            self.assertAlmostEqual(angle, TACH_ZERO + TACH_SWEEP * share, delta=10)
            shares.append(share)
        # Idling at the countdown, under way in gear later.
        self.assertGreater(shares[0], 0)
        self.assertNotAlmostEqual(shares[0], shares[1], delta=0.05)

    def test_speed_is_written_and_the_nitrous_bar_drawn(self):
        def glyph_pixels(bmp):
            return sum(min(bmp.pixel(x, y)) > 200 for y in range(395, 428) for x in range(20, 90))

        # "0" while standing, two or three digits at speed.
        self.assertGreater(glyph_pixels(self.moving[1]), glyph_pixels(self.control[1]))
        # A full tank before the start; whatever is left later is drawn from the bar's left end.
        self.assertAlmostEqual(bar_share(self.control[1], NOS_ROW, NOS_BAR), 1.0, delta=0.03)
        bmp = self.moving[1]
        share = bar_share(bmp, NOS_ROW, NOS_BAR)
        drawn = [x for x in range(BAR_LEFT, BAR_LEFT + BAR_LENGTH) if near(bmp.pixel(x, NOS_ROW), NOS_BAR, 30)]
        self.assertEqual(drawn, list(range(BAR_LEFT, BAR_LEFT + len(drawn))), share)

    def test_driftometer_points_up_without_slip_and_turns_with_it(self):
        run, bmp = self.drift_control
        self.assertEqual(run.code, 0, run.log)
        self.assertAlmostEqual(needle_angle(bmp, DRIFT_PIVOT), 0, delta=5)
        px, py = DRIFT_PIVOT
        self.assertTrue(near(bmp.pixel(px, py - NEEDLE_LENGTH + 3), NEEDLE, 30), bmp.pixel(px, py - NEEDLE_LENGTH + 3))
        run, bmp = self.drift
        self.assertEqual(run.code, 0, run.log)
        angle = needle_angle(bmp, DRIFT_PIVOT)
        self.assertIsNotNone(angle, "no driftometer needle")
        # The slip angle lies within a quarter turn either way.
        self.assertLessEqual(abs(angle), 95)


class MissingMap(DisplayTest):
    @classmethod
    def setUpClass(cls):
        cls.engine, cls.bmp = race("-track", "1001", "-opponents", "1", game=game_without_map(1001))

    def test_race_goes_on_without_the_map(self):
        self.assertEqual(self.engine.code, 0, self.engine.log)
        lines = self.engine.log_lines()
        self.assertIn("HUD: keine Karte für Strecke 1001", lines)
        self.assertIn("Bild shot.bmp (Modus race): gespeichert", lines)
        loaded = [line for line in lines if line.startswith("HUD: ") and "Texturen" in line]
        self.assertEqual(len(loaded), 1, loaded)
        self.assertRegex(loaded[0], r"^HUD: \d+ Texturen, 2 Schriften, Karte fehlt$")

    def test_placeholder_stays_empty_while_the_rest_is_drawn(self):
        self.assertFalse(near(self.bmp.pixel(502, 390), MAP), self.bmp.pixel(502, 390))
        red = [(x, y) for y in range(334, 446) for x in range(504, 616)
               if (lambda p: p[0] > 200 and p[1] < 90 and p[2] < 90)(self.bmp.pixel(x, y))]
        self.assertEqual(red, [])
        self.assertTrue(near(self.bmp.pixel(14, 31), POSITION), self.bmp.pixel(14, 31))
        self.assertTrue(near(self.bmp.pixel(626, 31), LAP), self.bmp.pixel(626, 31))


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
