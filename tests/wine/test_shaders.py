"""The world's shader programs on the device: each draws its colours, and the
system's own assembler turns the sources into the same tokens."""
import os
import unittest
from pathlib import Path

from winetest import Bitmap, main, run_program, windows_path

SOURCES = Path(os.environ["VELK_SOURCE_DIR"]) / "engine" / "render" / "shaders"
FILES = ["unlit", "mirror", "lamp", "lamp_mirror", "skinned", "post"]
# Pixel sides without a vertex side of their own.
PIXEL_ONLY = ["post_copy", "post_mix"]

# Cell centres (x, y) in the 500 x 200 frame and the colour each program must give.
CELLS = [
    ("0 unlit: grey x (1, .5, .25) x 2", (50, 100), (255, 128, 64)),
    ("1 mirror: dark grey x 2 + half red", (150, 100), (255, 128, 128)),
    ("2 lamp: grey x lamp colour x 2", (250, 100), (205, 205, 230)),
    ("3 lamp and mirror: lamp + half red", (350, 100), (255, 205, 230)),
    ("4 skinned: the skin's own colour", (450, 100), (64, 128, 192)),
]


class ShaderPrograms(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.probe = run_program("velk-shader-probe.exe", ["-shot", "shot.bmp", "-sources", windows_path(SOURCES)])

    def test_each_program_draws_its_colours(self):
        self.assertEqual(self.probe.code, 0, self.probe.log)
        bmp = Bitmap(self.probe.folder / "shot.bmp")
        for what, (x, y), expected in CELLS:
            pixel = bmp.pixel(x, y)
            for got, want in zip(pixel, expected):
                self.assertLessEqual(abs(got - want), 6, f"{what}: {pixel} instead of {expected}")
        self.assertEqual(bmp.pixel(100, 100), (0, 0, 0))  # between the cells

    def test_tokens_match_the_system_assembler(self):
        lines = self.probe.log_lines()
        if "D3DAssemble nicht vorhanden" in lines:
            self.skipTest("no d3dcompiler_47 in this Wine")
        for name in FILES:
            for suffix in ("vsh", "psh"):
                self.assertIn(f"Shader {name}.{suffix}: gleich", lines, self.probe.log)
        for name in PIXEL_ONLY:
            self.assertIn(f"Shader {name}.psh: gleich", lines, self.probe.log)


if __name__ == "__main__":
    main()
