"""The road scene behind the menus of velk.exe on the demo game: its log
lines, and the main menu's picture with the scene around the panel compared
with a game whose scene file is missing."""
import shutil
import unittest

from winetest import WORK, Bitmap, demo_game, main, run_engine, windows_path

# Parts of the 640 x 480 picture left and right of the main menu's panel
# (x 170 .. 470), above and below the title.
SIDES = [(x, y) for x in list(range(10, 150, 6)) + list(range(490, 630, 6)) for y in range(110, 470, 6)]


def menu(data, shot_at="2", *extra):
    return run_engine(["-data", windows_path(data), "-mode", "menu", "-skipintro", "-res", "640x480",
                       "-fixed-dt", "0.05", "-quit", "3", "-shot", "shot.bmp", "-shot-at", shot_at, "-background",
                       *extra])


def brightness(bmp, points):
    return sum(sum(bmp.pixel(x, y)) for x, y in points) / (3 * len(points))


def colours(bmp, points):
    return len({tuple(c // 8 for c in bmp.pixel(x, y)) for x, y in points})


class MenuScene(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The demo game without the scene's texture file: the menu runs without its scene.
        cls.bare_game = WORK / "demo-game-no-scene"
        shutil.rmtree(cls.bare_game, ignore_errors=True)
        shutil.copytree(demo_game(), cls.bare_game)
        (cls.bare_game / "FrontEnd" / "Road_Segment.bin").unlink()
        cls.scene = menu(demo_game())
        cls.later = menu(demo_game(), "2.5")
        cls.bare = menu(cls.bare_game)

    def test_logs_the_scene_with_its_missing_segment(self):
        self.assertEqual(self.scene.code, 0, self.scene.log)
        lines = self.scene.log_lines()
        missing = lines.index("Frontend-Szene: TRFE_ROAD02_05_A fehlt")
        summary = [i for i, line in enumerate(lines) if line.startswith("Frontend-Szene: 8 Straßenteile, Himmel ja, ")]
        self.assertEqual(len(summary), 1, self.scene.log)
        self.assertLess(missing, summary[0])
        self.assertLess(summary[0], lines.index("Menü: Hauptmenü geladen"))
        self.assertFalse([line for line in lines if line.startswith("Menü: keine Hintergrundszene")], self.scene.log)

    def test_a_missing_scene_is_logged_and_the_menu_runs_without_it(self):
        self.assertEqual(self.bare.code, 0, self.bare.log)
        lines = self.bare.log_lines()
        failure = [line for line in lines if line.startswith("Menü: keine Hintergrundszene (")]
        self.assertEqual(len(failure), 1, self.bare.log)
        self.assertIn("Road_Segment.bin", failure[0])
        self.assertIn("Menü: Hauptmenü geladen", lines)
        self.assertIn("Bild shot.bmp (Modus menu): gespeichert", lines)

    def test_the_scene_shows_around_the_panel(self):
        scene = Bitmap(self.scene.folder / "shot.bmp")
        bare = Bitmap(self.bare.folder / "shot.bmp")
        # Without the scene the clear colour shows beside the panel; with it,
        # sky, road and houses in many colours.
        self.assertGreater(brightness(scene, SIDES), brightness(bare, SIDES) + 30)
        self.assertGreater(colours(scene, SIDES), colours(bare, SIDES) + 20)
        # The panel and its focused button are drawn over the scene.
        panel = [(x, y) for x in range(200, 440, 4) for y in range(190, 200)]
        self.assertLess(abs(brightness(scene, panel) - brightness(bare, panel)), 25)

    def test_the_road_moves(self):
        first = Bitmap(self.scene.folder / "shot.bmp")
        second = Bitmap(self.later.folder / "shot.bmp")
        changed = sum(1 for x, y in SIDES if first.pixel(x, y) != second.pixel(x, y))
        self.assertGreater(changed, len(SIDES) // 20)


if __name__ == "__main__":
    main()
