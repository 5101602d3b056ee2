"""The screens after a race in velk.exe on the demo game: a quick race from
the command line ends on the results table and goes back to the menu; a
tournament of the automatic career shows the standings after each stage and
its post-race menu continues it to the end."""
import unittest

from test_race import index_of as position
from winetest import Bitmap, demo_game, main, run_engine, windows_path

QUICK = ["-mode", "race", "-track", "1001", "-laps", "1", "-opponents", "1", "-traffic", "0", "-testpilot",
         "-turbo", "-res", "640x480"]


def engine(*args):
    return run_engine(["-data", windows_path(demo_game()), *args], timeout=600)


class QuickRaceResults(unittest.TestCase):
    def test_accept_on_the_results_returns_to_the_menu(self):
        run = engine(*QUICK, "-keys", "accept", "-quit", "120")
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        i = position(lines, "Rennen: Spieler im Ziel, Platz *")
        i = position(lines, "Rennen: Ergebnis", i)
        i = position(lines, "Rennen: Eingabe accept", i)
        i = position(lines, "Modus menu", i)
        position(lines, "Menü: Hauptmenü geladen", i)
        # A circuit race keeps no statistics: accept leads straight to the menu.
        self.assertFalse([line for line in lines if line.startswith("Rennen: Statistik")], run.log)

    def test_the_results_table_is_shown_until_someone_accepts(self):
        # The player finishes after about 40 s of game time; the results come 4 s later.
        run = engine(*QUICK, "-shot", "shot.bmp", "-shot-at", "70", "-quit", "72")
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        self.assertLess(position(lines, "Rennen: Ergebnis"), position(lines, "Bild shot.bmp (Modus race): gespeichert"))
        self.assertNotIn("Modus menu", lines)
        bmp = Bitmap(run.folder / "shot.bmp")
        self.assertEqual(plate_and_sky(bmp), (True, True))


def plate_and_sky(bmp):
    """Whether the table's dark plate fills the lower middle, below its rows,
    and the menu sky shows bright beside it (where the race had its road)."""
    plate = [bmp.pixel(x, y) for y in range(300, 380, 4) for x in range(60, 580, 8)]
    sky = [bmp.pixel(x, y) for y in range(300, 380, 4) for x in (10, 20, 620, 630)]
    dark = sum(1 for r, g, b in plate if max(r, g, b) < 110 and b > r + 10)
    bright = sum(1 for r, g, b in sky if b > 150 and b > r + 30)
    return dark > 0.9 * len(plate), bright > 0.9 * len(sky)


class TournamentResults(unittest.TestCase):
    def test_each_stage_passes_the_standings_and_the_tournament_is_finished(self):
        folder = demo_game().parent / "results-tournament"
        folder.mkdir(exist_ok=True)
        save = folder / "career.txt"
        run = engine("-career", windows_path(save), "-event-id", "9", "-turbo", "-testpilot")
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        i = 0
        for stage in (1, 2, 3):
            i = position(lines, f"Karriere: Event 9, Etappe {stage} von 3, *", i)
            i = position(lines, "Rennen: Ergebnis", i)
            i = position(lines, f"Karriere: Gesamtwertung nach Etappe {stage} von 3", i)
            buttons = "5" if stage < 3 else "4"
            i = position(lines, f"Karriere: Menü nach dem Rennen ({buttons} Knöpfe)", i)
        i = position(lines, "Karriere: Event 9 *", i)
        self.assertRegex(lines[i], r"^Karriere: Event 9 (gewonnen|verloren), Bargeld \d+$")
        self.assertIn("velk: beendet", lines[i:])


if __name__ == "__main__":
    main()
