"""City traffic in races of velk.exe on the demo game: the traffic's set-up
and status lines, traffic cars in the race camera's picture, a city whose road
network is broken racing on without traffic, and the same set-up twice."""
import re
import shutil
import subprocess
import sys
import unittest

from winetest import NATIVE_BIN, WORK, Bitmap, demo_game, main, run_engine, windows_path

RACE = ["-mode", "race", "-track", "1001", "-laps", "1", "-opponents", "1", "-testpilot", "-turbo", "-quit", "200"]
STATUS = re.compile(r"Stand \d+:\d\d\.\d\d Verkehr: (\d+) fahren, (\d+) getroffen, nächster (\d+) m, (\d+) Stöße, "
                    r"(\d+) neu gesetzt")


def race(game, *args):
    return run_engine(["-data", windows_path(game), *args])


def race_lines(run):
    return [line for line in run.log_lines() if line.startswith("Rennen: ")]


def set_up_lines(run):
    """The race's lines up to the start signal."""
    lines = race_lines(run)
    return lines[:lines.index("Rennen: LOS")]


class TrafficRace(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.first = race(demo_game(), *RACE, "-traffic", "3")
        cls.second = race(demo_game(), *RACE, "-traffic", "3")

    def test_logs_the_traffic_and_its_counters_and_ends_normally(self):
        run = self.first
        self.assertEqual(run.code, 0, run.log)
        lines = race_lines(run)
        models = next(line for line in lines if line.startswith("Rennen: Verkehr mit "))
        self.assertGreater(int(re.fullmatch(r"Rennen: Verkehr mit (\d+) Modellen", models).group(1)), 0, models)
        self.assertIn("Rennen: Art circuit, Schwierigkeit 1, Verkehrsstufe 3 (24 Autos)", lines)
        self.assertLess(lines.index(models), lines.index("Rennen: LOS"))
        self.assertLess(lines.index("Rennen: LOS"), lines.index("Rennen: Ergebnis"))
        self.assertFalse([line for line in run.log_lines() if "nicht ladbar" in line or "unbrauchbar" in line])
        # Every status report has a traffic line; the cars drive near the
        # player and are set anew as it races on.
        status = [STATUS.fullmatch(line) for line in run.log_lines() if " Verkehr: " in line]
        frames = [line for line in run.log_lines() if re.fullmatch(r"Stand \S+: Bildzeit .*", line)]
        self.assertTrue(status and all(status), status)
        self.assertEqual(len(status), len(frames))
        driving = [int(m.group(1)) for m in status]
        self.assertTrue(all(0 < n <= 24 for n in driving), driving)
        self.assertGreater(int(status[-1].group(5)), int(status[0].group(5)))
        self.assertTrue(any(int(m.group(3)) < 250 for m in status), [m.group(0) for m in status])

    def test_same_set_up_twice(self):
        # The race seed comes from the process, so the traffic itself differs
        # between runs; what the race sets up does not.
        self.assertEqual(self.second.code, 0, self.second.log)
        self.assertEqual(set_up_lines(self.first), set_up_lines(self.second))


class BrokenRoadNetwork(unittest.TestCase):
    def test_races_without_traffic(self):
        game = WORK / "broken-roads-game"
        shutil.rmtree(game, ignore_errors=True)
        shutil.copytree(demo_game(), game)
        subprocess.run([str(NATIVE_BIN / "velk-broken-roads"), str(game), "1001"], check=True)
        run = race(game, *RACE, "-traffic", "2")
        self.assertEqual(run.code, 0, run.log)
        lines = race_lines(run)
        broken = [line for line in lines if line.startswith("Rennen: Straßennetz unbrauchbar (")]
        self.assertEqual(len(broken), 1, lines)
        self.assertIn("Straßennetz: Abzweige 0x34122 nicht in 32-Byte-Schritten", broken[0])
        self.assertTrue(broken[0].endswith("), Rennen ohne Verkehr"), broken[0])
        self.assertIn("Rennen: Art circuit, Schwierigkeit 1, Verkehrsstufe 2 (0 Autos)", lines)
        self.assertLess(lines.index("Rennen: LOS"), lines.index("Rennen: Ergebnis"))
        self.assertFalse([line for line in run.log_lines() if " Verkehr: " in line])


class TrafficPicture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        common = ["-mode", "race", "-track", "1001", "-opponents", "0", "-testpilot", "-res", "640x480",
                  "-shot", "shot.bmp", "-shot-at", "6", "-fixed-dt", "0.05", "-background"]
        cls.empty = race(demo_game(), *common, "-traffic", "0")
        cls.busy = race(demo_game(), *common, "-traffic", "3")

    def test_traffic_cars_on_the_road_ahead(self):
        for run in (self.empty, self.busy):
            self.assertEqual(run.code, 0, run.log)
            self.assertIn("Bild shot.bmp (Modus race): gespeichert", run.log_lines())
        empty, busy = Bitmap(self.empty.folder / "shot.bmp"), Bitmap(self.busy.folder / "shot.bmp")
        # The test pilot puts the player on the same spot in both runs: what
        # differs is the traffic, on the road below the horizon. Where the
        # traffic stands depends on the race's seed (the process id), so a
        # run may show one distant car or several near ones: 40 sampled
        # pixels are a car's worth at a distance, and without traffic the two
        # pictures are the same.
        changed = sum(1 for y in range(160, 480, 2) for x in range(0, 640, 2)
                      if sum(abs(a - b) for a, b in zip(empty.pixel(x, y), busy.pixel(x, y))) > 90)
        print(f"traffic picture: {changed} of 25600 sampled pixels changed", file=sys.stderr)
        self.assertGreater(changed, 40, changed)


if __name__ == "__main__":
    main()
