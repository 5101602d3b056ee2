"""The Windows build of the database readers on the demo game's files."""
import re
import unittest

from winetest import demo_game, main, run_program, windows_path


class DemoGameData(unittest.TestCase):
    def test_readers_find_the_demo_games_tables(self):
        run = run_program("velk-data-probe.exe", ["-data", windows_path(demo_game())])
        self.assertEqual(run.code, 0, run.log)
        log = run.log
        tracks = re.search(r"^Strecken: (\d+), 1001 (\w+)$", log, re.M)
        self.assertIsNotNone(tracks, log)
        self.assertGreater(int(tracks.group(1)), 1)
        self.assertEqual(tracks.group(2), "da")
        # The demo's catch-up table starts at -200 m in steps of 40 m; level k's
        # value at 237 + 21 k is 12 - k / 2.
        self.assertIn("KI-Werte: [2] -160.00, [3] 0.0800, [237] 12.00, [258] 11.50, [521] 1.00", run.log_lines())
        career = re.search(r"^Karriere: (\d+) Events, (\d+) Preise, (\d+) Vorgaben, (\d+) Menüstrecken$", log, re.M)
        self.assertIsNotNone(career, log)
        self.assertTrue(all(int(n) > 0 for n in career.groups()), career.group(0))
        texts = re.search(r"^Texte: (\d+)$", log, re.M)
        self.assertGreater(int(texts.group(1)), 0)
        routes = re.search(r"^Routen: (\d+), Knoten (\d+), Zonen (\d+), Marker (\d+)$", log, re.M)
        self.assertIsNotNone(routes, log)
        self.assertTrue(all(int(n) > 0 for n in routes.groups()), routes.group(0))


if __name__ == "__main__":
    main()
