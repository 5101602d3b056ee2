"""Texture packs and models on the Direct3D device, through a screenshot."""
import unittest

from winetest import Bitmap, demo_game, main, run_program, windows_path

# Cell centres of the 3 x 2 grid in a 384 x 256 frame, with the dominant
# channels the cell's texture must show.
CELLS = [
    ("argb red, 24-byte vertices", (64, 64), (1, 0, 0)),
    ("xrgb green, 36-byte vertices", (192, 64), (0, 1, 0)),
    ("DXT1 blue, 60-byte vertices", (320, 64), (0, 0, 1)),
    ("DXT3 yellow, 24-byte vertices", (64, 192), (1, 1, 0)),
    ("DXT5 magenta, 36-byte vertices", (192, 192), (1, 0, 1)),
    ("compressed palette cyan, 60-byte vertices", (320, 192), (0, 1, 1)),
]


class TexturedModels(unittest.TestCase):
    def test_every_texture_format_draws_on_every_vertex_format(self):
        run = run_program("velk-mesh-probe.exe", ["-shot", "shot.bmp"])
        self.assertEqual(run.code, 0, run.log)
        self.assertIn("Texturen: 6", run.log_lines())
        bmp = Bitmap(run.folder / "shot.bmp")
        for what, (x, y), channels in CELLS:
            pixel = bmp.pixel(x, y)
            for value, on in zip(pixel, channels):
                if on:
                    self.assertGreater(value, 200, f"{what}: {pixel}")
                else:
                    self.assertLess(value, 40, f"{what}: {pixel}")
        # Between the cells the clear colour shows.
        self.assertEqual(bmp.pixel(128, 128), (0, 0, 0))
        # The group whose index names a vertex the model lacks is refused and logged.
        refused = [line for line in run.log_lines() if "außerhalb des Modells" in line]
        self.assertEqual(len(refused), 6, run.log)

    def test_the_demo_games_menu_textures_load_on_the_device(self):
        run = run_program("velk-mesh-probe.exe", ["-shot", "shot.bmp", "-data", windows_path(demo_game())])
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        for expected in ("Frontend: 9 Texturen aus Global\\GLOBALA.BUN",
                         "Frontend: 4 Texturen aus Languages\\LanguageTextures.bin",
                         "Frontend: 2 Texturen aus Global\\GLOBALB.BUN",
                         "Frontend: 4 Texturen aus FrontEnd\\FrontB.lzc",
                         "Frontend: 4 Streckenkarten aus Global\\DYNTEX.BIN"):
            self.assertIn(expected, lines)
        self.assertFalse([line for line in lines if "nicht anlegbar" in line], run.log)


if __name__ == "__main__":
    main()
