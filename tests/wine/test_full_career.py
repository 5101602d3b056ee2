"""The whole demo career under -autocareer, played by velk.exe from a new
career to the final: every event is raced with its results screens, and the
run ends "Karriere durchgespielt" at 100 % with a save that the reader of the
career tests accepts. Long: it runs only with VELK_LONG_TESTS=1."""
import os
import re
import time
import unittest

from test_career import read_save
from winetest import demo_game, main, run_engine, windows_path


@unittest.skipUnless(os.environ.get("VELK_LONG_TESTS") == "1", "a whole career: set VELK_LONG_TESTS=1")
class WholeCareer(unittest.TestCase):
    def test_autocareer_plays_the_demo_career_to_the_end(self):
        folder = demo_game().parent / "whole-career"
        folder.mkdir(exist_ok=True)
        save = folder / "career.txt"
        started = time.monotonic()
        run = run_engine(["-data", windows_path(demo_game()), "-career", windows_path(save), "-autocareer", "60",
                          "-turbo", "-testpilot"], timeout=1800)
        print(f"whole career: {time.monotonic() - started:.0f} s wall time", flush=True)
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        ends = [line for line in lines if line.startswith("Autocareer fertig (")]
        self.assertEqual(len(ends), 1, run.log)
        self.assertRegex(ends[0], r"^Autocareer fertig \(Karriere durchgespielt\): \d+ Events gefahren, .*"
                                  r", 100 % der Karriere, Finale gewonnen$")
        # Every tournament stage passed its standings on the way.
        stages = [line for line in lines if re.match(r"Karriere: Event \d+, Etappe \d+ von 3,", line)]
        standings = [line for line in lines if line.startswith("Karriere: Gesamtwertung nach Etappe ")]
        self.assertGreaterEqual(len(standings), len(stages), run.log)
        self.assertGreater(len(stages), 0)
        values = read_save(save.read_bytes())
        status = values["status"][0]
        self.assertEqual(status[113], "2")


if __name__ == "__main__":
    main()
