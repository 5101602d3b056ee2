"""A career stage driven by velk.exe on the demo game: -event-id races the
event's stage with the career's opponents, hands the results to the career
and goes on by itself to the end of the event and of the run."""
import unittest

from winetest import demo_game, main, run_engine, windows_path


class CareerRace(unittest.TestCase):
    def test_event_id_races_the_stage_and_ends_the_event(self):
        folder = demo_game().parent / "career-race"
        folder.mkdir(exist_ok=True)
        save = folder / "career.txt"
        run = run_engine(["-data", windows_path(demo_game()), "-career", windows_path(save), "-event-id", "1",
                          "-turbo", "-testpilot"])
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        stage = "Karriere: Event 1, Etappe 1 von 1, Strecke 1001, circuit, 1 Runde(n), 1 Gegner, Schwierigkeit 1"
        self.assertIn(stage, lines, run.log)
        results = [i for i, line in enumerate(lines) if line.startswith("Rennen: Ergebnis")]
        self.assertEqual(len(results), 1, run.log)
        after = lines[results[0] + 1:]
        places = [line for line in after if line.startswith("Karriere: Platz ")]
        # The player and the event's one opponent, each with its points.
        self.assertEqual(len(places), 2, run.log)
        self.assertTrue(places[0].startswith("Karriere: Platz 1 "), places)
        self.assertTrue(places[1].startswith("Karriere: Platz 2 "), places)
        self.assertRegex(places[0], r", Punkte 8, gesamt 8$")
        ended = [line for line in after if line.startswith("Karriere: Event 1 ")]
        self.assertEqual(len(ended), 1, run.log)
        self.assertRegex(ended[0], r"^Karriere: Event 1 (gewonnen|verloren), Bargeld \d+$")
        # -event-id drives one event and then the run ends.
        self.assertNotIn("Karriere: Event 1, Etappe 1 von 1", " ".join(after), run.log)
        self.assertLess(lines.index(stage), results[0])


if __name__ == "__main__":
    main()
