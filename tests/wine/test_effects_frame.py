"""The effects frame's post program on the device: the same view of the demo
city drawn with the eye standing and with it moving at 75 m/s differs by the
speed blur alone (colours kept, edges softened), before and after a window
resize and a device reset; and the frame time with and without the blur at
1280 x 960, which is reported, not asserted."""
import re
import sys
import unittest

from winetest import Bitmap, block_means, demo_game, main, run_program, windows_path

CAMERA = ["-cam", "0", "-200", "1.5", "0"]
PICTURE = re.compile(r"^Effekte: Bild (\S+) (\d+)x(\d+), Auge ([\d.]+) m/s, Unschärfe t ([\d.]+) "
                     r"Blendfaktor (\d+) \((\S+)\), gespeichert$")
TIMING = re.compile(r"^Effekte: (\d+) Bilder je Art bei 1280x960: ohne Unschärfe ([\d.]+) ms, "
                    r"mit Unschärfe ([\d.]+) ms je Bild$")
STAGES = ["", "resized-", "reset-"]
STEP = 4  # every fourth pixel each way is plenty for means and edges


def probe(*extra):
    return run_program("velk-effects-probe.exe", ["-data", windows_path(demo_game()), *CAMERA, *extra])


def samples(bmp):
    return [[bmp.pixel(x, y) for x in range(0, bmp.width, STEP)] for y in range(0, bmp.height, STEP)]


def mean_colour(grid):
    pixels = [p for row in grid for p in row]
    return [sum(p[c] for p in pixels) / len(pixels) for c in range(3)]


def edge_measure(bmp):
    """Mean difference between neighbouring pixels, across and down."""
    total = count = 0
    for y in range(0, bmp.height - 1, STEP):
        for x in range(0, bmp.width - 1, STEP):
            here, right, below = bmp.pixel(x, y), bmp.pixel(x + 1, y), bmp.pixel(x, y + 1)
            total += sum(abs(a - b) for a, b in zip(here, right)) + sum(abs(a - b) for a, b in zip(here, below))
            count += 1
    return total / count


class BlurOnlyBlurs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_ = probe("-res", "640x480", "-speed", "75", "-resize", "800x600")
        cls.pictures = {m.group(1): m for m in map(PICTURE.match, cls.run_.log_lines()) if m}

    def test_runs_through_resize_and_reset(self):
        self.assertEqual(self.run_.code, 0, self.run_.log)
        lines = self.run_.log_lines()
        self.assertNotIn("Effekte: Render-Targets nicht anlegbar, zeichne ohne Nachbearbeitung", lines)
        targets = [line for line in lines if line.startswith("Effekte: Szenenziel")]
        # Made at the start, again at the new size, and again after the reset released them.
        self.assertEqual(targets, ["Effekte: Szenenziel 640x480, Unschärfeziele 320x240 (A8R8G8B8)",
                                   "Effekte: Szenenziel 800x600, Unschärfeziele 400x300 (A8R8G8B8)",
                                   "Effekte: Szenenziel 800x600, Unschärfeziele 400x300 (A8R8G8B8)"])

    def test_blur_amounts_of_a_standing_and_a_moving_eye(self):
        for stage in STAGES:
            still, blur = self.pictures.get(stage + "still.bmp"), self.pictures.get(stage + "blur.bmp")
            self.assertIsNotNone(still, self.run_.log)
            self.assertIsNotNone(blur, self.run_.log)
            self.assertEqual(still.group(7), "aus", still.group(0))
            self.assertEqual(blur.group(7), "an", blur.group(0))
            self.assertAlmostEqual(float(blur.group(4)), 75.0, delta=0.2)
            self.assertAlmostEqual(float(blur.group(5)), 0.5, delta=0.005)
            self.assertIn(int(blur.group(6)), (190, 191))

    def test_blur_keeps_colours_and_softens_edges(self):
        for stage, size in zip(STAGES, [(640, 480), (800, 600), (800, 600)]):
            with self.subTest(stage=stage or "start"):
                still = Bitmap(self.run_.folder / (stage + "still.bmp"))
                blur = Bitmap(self.run_.folder / (stage + "blur.bmp"))
                self.assertEqual((still.width, still.height), size)
                self.assertEqual((blur.width, blur.height), size)
                a, b = samples(still), samples(blur)
                # Colours kept: the means differ by a small share of their spread.
                ma, mb = mean_colour(a), mean_colour(b)
                spread = sum(abs(p[c] - ma[c]) for row in a for p in row for c in range(3)) / (3 * len(a) * len(a[0]))
                for c in range(3):
                    self.assertLess(abs(ma[c] - mb[c]), 0.1 * spread, (stage, c, ma, mb, spread))
                # The same picture in the large: 32-pixel blocks agree far better
                # than the blocks agree with the picture's mean.
                blocks_a, blocks_b = block_means(a), block_means(b)
                apart = sum(abs(x[c] - y[c]) for x, y in zip(blocks_a, blocks_b) for c in range(3))
                contrast = sum(abs(x[c] - ma[c]) for x in blocks_a for c in range(3))
                self.assertLess(apart, 0.2 * contrast, (stage, apart, contrast))
                # Edges softened: neighbouring pixels closer together.
                self.assertLess(edge_measure(blur), 0.85 * edge_measure(still),
                                (stage, edge_measure(blur), edge_measure(still)))


class FrameTime(unittest.TestCase):
    def test_frame_time_with_and_without_blur_at_1280x960(self):
        run = probe("-res", "1280x960", "-speed", "75", "-timing", "60")
        self.assertEqual(run.code, 0, run.log)
        timing = [m for m in map(TIMING.match, run.log_lines()) if m]
        self.assertEqual(len(timing), 1, run.log)
        still, blurred = float(timing[0].group(2)), float(timing[0].group(3))
        self.assertGreater(still, 0)
        self.assertGreater(blurred, 0)
        # A figure for the record, not a verdict: Wine draws in software here.
        print(f"effects frame at 1280x960: {still:.2f} ms without blur, {blurred:.2f} ms with blur, "
              f"{blurred / still:.2f}x", file=sys.stderr)


if __name__ == "__main__":
    main()
