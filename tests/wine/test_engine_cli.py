"""velk.exe under Wine: command line, log, settings file and the error path."""
import shutil
import unittest

from winetest import WORK, demo_game, main, run_engine, windows_path

USAGE_FIRST_LINE = "velk.exe [-data <game folder>] [-mode menu|race|track|car] [-track 1001] [-car RX7]"


class BadCommandLine(unittest.TestCase):
    def test_unknown_switch_is_logged_with_the_usage_and_ends_with_code_1(self):
        run = run_engine(["-bogus"], env={"VELK_BACKGROUND": "1"})
        self.assertEqual(run.code, 1)
        lines = run.log_lines()
        self.assertEqual(lines[0], "Fehler: Unknown option -bogus")
        self.assertEqual(lines[1], USAGE_FIRST_LINE)
        self.assertEqual(len(lines), 10)
        self.assertTrue(all(line.startswith(" " * 10 + "[") for line in lines[2:]))

    def test_background_switch_before_a_bad_one_still_shows_no_box(self):
        # A box would wait for a click and the run would hit the timeout.
        run = run_engine(["-background", "-res", "100x100"])
        self.assertEqual(run.code, 1)
        self.assertEqual(run.log_lines()[0], "Fehler: -res needs WxH, e.g. 1280x960")

    def test_value_switch_at_the_end_needs_its_value(self):
        run = run_engine(["-quit", "3", "--data"])
        self.assertEqual(run.code, 1)
        self.assertEqual(run.log_lines()[0], "Fehler: -data needs a value")


class StartUp(unittest.TestCase):
    def test_run_on_the_demo_game_starts_in_the_menu(self):
        game = windows_path(demo_game())
        ini = "window = exclusive\nmy_own_key = kept ; comment\n"
        run = run_engine(["-data", game, "-quit", "2", "-fixed-dt", "0.1"], files={"velk.ini": ini})
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        self.assertEqual(lines[0], f"velk: Spielverzeichnis {game}, Modus (Standard)")
        self.assertEqual(lines[1], "Intro-Filme: übersprungen (skip_intro)")
        # Background runs get a fixed window without integer scaling, always windowed.
        self.assertIn("Anzeige: windowed, Fenster 1024x768, Bildpuffer 1024x768, Oberfläche frei, Ränder unscharf",
                      lines)
        self.assertIn("Modus menu", lines)
        self.assertIn("Menü: Hauptmenü geladen", lines)
        self.assertEqual(lines[-1], "velk: beendet")
        # A background run neither reads nor writes the player's settings.
        self.assertEqual((run.folder / "velk.ini").read_text(), ini)

    def test_command_line_overrides_the_display_settings(self):
        run = run_engine(["-res", "800x600", "-integer", "1", "-borders", "black", "-window", "exclusive",
                          "-quit", "1"])
        # Without a game folder no first mode can be built: the error path.
        self.assertEqual(run.code, 1, run.log)
        self.assertIn("D3D9-Gerät 800x600", run.log_lines())
        self.assertIn("Anzeige: windowed, Fenster 800x600, Bildpuffer 800x600, Oberfläche ganzzahlig, Ränder schwarz",
                      run.log_lines())

    def test_debug_falls_back_to_a_race_when_the_menu_cannot_be_built(self):
        game = WORK / "demo-game-without-menus"
        shutil.rmtree(game, ignore_errors=True)
        shutil.copytree(demo_game(), game)
        (game / "FrontEnd" / "FrontB.lzc").write_bytes(b"")
        run = run_engine(["-data", windows_path(game), "-debug", "-track", "1002", "-shot", "x.bmp"])
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        menu_failure = [line for line in lines if line.startswith("Menü geht nicht (")]
        self.assertEqual(len(menu_failure), 1, lines)
        self.assertTrue(menu_failure[0].endswith("FEng-Paket fehlt: MU_Main_PC.fng), -debug: starte das Rennen"))
        self.assertIn("Modus race, Strecke 1002", lines)


if __name__ == "__main__":
    main()
