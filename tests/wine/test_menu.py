"""The mode "menu" of velk.exe on the demo game: the main menu package, its
log lines, its picture and the scripted keys."""
import unittest

from winetest import Bitmap, demo_game, main, run_engine, windows_path

# Centres of the five buttons on the 640 x 480 picture (panel at y 285, 250
# high, buttons at -0.36 .. 0.36 of it).
BUTTON_ROWS = [195, 240, 285, 330, 375]


def menu(*extra, shot_at="2"):
    return run_engine(["-data", windows_path(demo_game()), "-mode", "menu", "-skipintro", "-res", "640x480",
                       "-fixed-dt", "0.05", "-quit", "3", "-shot", "shot.bmp", "-shot-at", shot_at, "-background",
                       *extra])


def count(bmp, xs, ys, test):
    return sum(1 for y in ys for x in xs if test(bmp.pixel(x, y)))


def lit(p):
    """The focused button's orange."""
    r, g, b = p
    return r > g + 30 and r > b + 70 and r > 90


def yellow(p):
    r, g, b = p
    return r > 180 and g > 130 and b < 110


def lit_rows(bmp):
    return [count(bmp, range(200, 440, 2), range(row - 12, row + 12, 2), lit) for row in BUTTON_ROWS]


class Menu(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.plain = menu()
        cls.keys = menu("-keys", "down,accept")
        cls.down = menu("-keys", "down")
        cls.quit = menu("-keys", "bogus,key:Down,quit", shot_at="2.8")

    def test_logs_the_menu_lines(self):
        self.assertEqual(self.plain.code, 0, self.plain.log)
        lines = self.plain.log_lines()
        for line in ("Modus menu", "Frontend: MU_Main_PC.fng", "Menü: Hauptmenü geladen",
                     "Bild shot.bmp (Modus menu): gespeichert"):
            self.assertIn(line, lines, self.plain.log)

    def test_picture_shows_the_title_panel_buttons_and_labels(self):
        bmp = Bitmap(self.plain.folder / "shot.bmp")
        self.assertGreater(count(bmp, range(220, 420, 2), range(60, 92, 2), yellow), 30, "title")
        r, g, b = bmp.pixel(180, 170)
        self.assertGreater(b, r + 20, ("blue top of the panel", (r, g, b)))
        rows = lit_rows(bmp)
        self.assertGreater(rows[0], 100, rows)  # the first button has the focus
        self.assertTrue(all(n < rows[0] / 4 for n in rows[1:]), rows)
        for row in BUTTON_ROWS:  # every label in letters brighter than its button
            sums = sorted(sum(bmp.pixel(x, y)) for y in range(row - 9, row + 9, 2) for x in range(230, 410))
            median = sums[len(sums) // 2]
            self.assertGreater(sum(1 for s in sums if s > median + 120), 25, row)

    def test_keys_move_the_focus_and_press_the_button(self):
        self.assertEqual(self.keys.code, 0, self.keys.log)
        lines = self.keys.log_lines()
        self.assertIn("Menü: Taste down", lines)
        self.assertIn("Menü: Taste accept", lines)
        self.assertIn("Frontend: MU_UG_CareerMenu_OEHHAHUZ.fng", lines)  # the career button
        self.assertLess(lines.index("Menü: Taste down"), lines.index("Menü: Taste accept"))
        rows = lit_rows(Bitmap(self.down.folder / "shot.bmp"))
        self.assertGreater(rows[1], 100, rows)
        self.assertLess(rows[0], rows[1] / 4, rows)

    def test_unknown_keys_are_logged_and_quit_ends_the_run(self):
        self.assertEqual(self.quit.code, 0, self.quit.log)
        lines = self.quit.log_lines()
        self.assertIn("Menü: unbekannte Taste 'bogus' in -keys", lines)
        self.assertIn("Menü: Eingabe key:Down", lines)
        self.assertIn("Menü: Taste quit", lines)
        # Quit at 2.4 s ends the run before the screenshot at 2.8 s.
        self.assertIn("velk: beendet", lines)
        self.assertFalse([line for line in lines if line.startswith("Bild shot.bmp")], self.quit.log)


if __name__ == "__main__":
    main()
