"""The mode "race" of velk.exe on the demo game: a quick race from the command
line run to its results, every race kind, the same race twice, pause and the
pause menu by the scripted keys, the speed factor, a missing track, and a
picture of the race."""
import re
import unittest

from winetest import Bitmap, demo_game, main, run_engine, windows_path

QUICK = ["-mode", "race", "-track", "1001", "-laps", "2", "-opponents", "3", "-traffic", "0", "-testpilot",
         "-turbo", "-quit", "300"]


def race(*args):
    return run_engine(["-data", windows_path(demo_game()), *args])


def race_lines(run):
    return [line for line in run.log_lines() if line.startswith("Rennen: ")]


def index_of(lines, line, start=0):
    """Where `line` (or, ending in '*', a line with that beginning) first stands from `start` on."""
    for i in range(start, len(lines)):
        if lines[i] == line or (line.endswith("*") and lines[i].startswith(line[:-1])):
            return i
    raise AssertionError(f"{line!r} not found after line {start}:\n" + "\n".join(lines))


class QuickRace(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.first = race(*QUICK)
        cls.second = race(*QUICK)

    def test_runs_from_the_set_up_to_the_results(self):
        run = self.first
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        i = index_of(lines, "Modus race, Strecke 1001")
        i = index_of(lines, "Rennen: Spielerauto mit 0 Optikteilen aus der Garage", i)
        i = index_of(lines, "Rennen: Art circuit, Schwierigkeit 1, Verkehrsstufe 0 (0 Autos)", i)
        i = index_of(lines, "Rennen: Strecke 1001 (Nordring), 2 Runde(n), 4 Teilnehmer, Stadt *", i)
        i = index_of(lines, "Rennen: Platz 1 Spieler bei (*", i)
        for slot in (2, 3, 4):
            i = index_of(lines, f"Rennen: Platz {slot} *", i)
            self.assertTrue(lines[i].endswith(" (KI)"), lines[i])
        for number in (3, 2, 1):
            i = index_of(lines, f"Rennen: Countdown {number}", i)
        i = index_of(lines, "Rennen: LOS", i)
        i = index_of(lines, "Rennen: Spieler Runde 1 in *", i)
        i = index_of(lines, "Rennen: Spieler Runde 2 in *", i)
        i = index_of(lines, "Rennen: Spieler im Ziel, Platz 1, *", i)
        i = index_of(lines, "Rennen: Ergebnis", i)
        index_of(lines, "velk: beendet", i)
        # The computer drivers race too: by the last status lines each has
        # driven most of a lap, though the test pilot's 55 m/s end the race early.
        for name in ("RX7", "WIESEL", "PIKO"):
            status = [line for line in lines if re.match(rf"Stand \S+ {name}: ", line)]
            lap, percent = re.search(r"Runde (\d), ([\d.]+) %", status[-1]).groups()
            self.assertTrue(lap == "2" or float(percent) > 60, status[-1])

    def test_status_lines_every_five_seconds(self):
        lines = self.first.log_lines()
        frame_lines = [line for line in lines if re.fullmatch(r"Stand \d+:\d\d\.\d\d: Bildzeit [\d.]+ ms über \d+ Bilder", line)]
        self.assertGreaterEqual(len(frame_lines), 10)
        self.assertTrue(frame_lines[0].startswith("Stand 0:05."), frame_lines[0])
        self.assertTrue(frame_lines[1].startswith("Stand 0:10."), frame_lines[1])
        car = re.compile(r"Stand \d+:\d\d\.\d\d (Spieler|RX7|WIESEL|PIKO): \(-?\d+, -?\d+, -?[\d.]+\) \d+ km/h "
                         r"Gang -?\d, Runde [12], [\d.]+ %, Platz [1-4](, falsch herum)?")
        self.assertEqual(sum(1 for line in lines if car.fullmatch(line)), 4 * len(frame_lines))

    def test_same_command_line_gives_the_same_race(self):
        self.assertEqual(self.second.code, 0, self.second.log)
        self.assertEqual(race_lines(self.first), race_lines(self.second))

    def test_turbo_runs_far_faster_than_real_time(self):
        line = next(line for line in self.first.log_lines() if line.startswith("Turbo: "))
        game, wall = map(float, re.fullmatch(r"Turbo: ([\d.]+) s Spielzeit in ([\d.]+) s", line).groups())
        self.assertGreaterEqual(game, 299.0)
        self.assertGreaterEqual(game / max(wall, 0.1), 100.0, line)


class RaceKinds(unittest.TestCase):
    def run_to_results(self, *extra):
        run = race("-mode", "race", "-track", "1001", "-traffic", "0", "-testpilot", "-turbo", "-quit", "300", *extra)
        self.assertEqual(run.code, 0, run.log)
        lines = race_lines(run)
        i = index_of(lines, "Rennen: LOS")
        index_of(lines, "Rennen: Ergebnis", i)
        return run, lines

    def test_reversed(self):
        _, lines = self.run_to_results("-reverse")
        index_of(lines, "Rennen: Strecke 1001 (Nordring), 2 Runde(n), rückwärts, 4 Teilnehmer, *")
        index_of(lines, "Rennen: Spieler im Ziel, Platz 1, *")

    def test_sprint(self):
        # Track 1002 has an open route for point-to-point races.
        _, lines = self.run_to_results("-event", "sprint", "-track", "1002")
        index_of(lines, "Rennen: Art sprint, *")
        finish = lines[index_of(lines, "Rennen: Spieler im Ziel, Platz 1, *")]
        minutes, seconds = re.search(r"(\d+):([\d.]+)$", finish).groups()
        # The test pilot drives the route's length, not to a line just ahead of the grid.
        self.assertGreater(int(minutes) * 60 + float(seconds), 3.0, finish)

    def test_knockout(self):
        _, lines = self.run_to_results("-event", "knockout", "-laps", "3")
        index_of(lines, "Rennen: Art knockout, *")
        # After the first lap the last car is out.
        self.assertTrue(any(re.fullmatch(r"Rennen: \S+ ausgeschieden, Platz 4, .*", line) for line in lines), lines)

    def test_drag(self):
        _, lines = self.run_to_results("-event", "drag", "-track", "1002")
        index_of(lines, "Rennen: Art drag, *")
        index_of(lines, "Rennen: Spieler im Ziel, *")

    def test_drift(self):
        _, lines = self.run_to_results("-event", "drift", "-traffic", "2")
        # No traffic in drift races whatever was asked for.
        index_of(lines, "Rennen: Art drift, Schwierigkeit 1, Verkehrsstufe 0 (0 Autos)")

    def test_alone(self):
        _, lines = self.run_to_results("-opponents", "0")
        index_of(lines, "Rennen: Strecke 1001 (Nordring), 2 Runde(n), 1 Teilnehmer, *")
        self.assertFalse([line for line in lines if "(KI)" in line])

    def test_autodrive_drives_the_player(self):
        _, lines = self.run_to_results("-opponents", "1", "-laps", "1", "-autodrive")
        index_of(lines, "Rennen: Spieler im Ziel, *")


class RaceControl(unittest.TestCase):
    def test_scripted_pause_holds_the_countdown(self):
        run = race("-mode", "race", "-traffic", "0", "-keys", "pause,pause", "-turbo", "-quit", "8")
        self.assertEqual(run.code, 0, run.log)
        lines = race_lines(run)
        i = index_of(lines, "Rennen: Countdown 3")
        i = index_of(lines, "Rennen: Eingabe pause", i)
        i = index_of(lines, "Rennen: Pause", i)
        i = index_of(lines, "Rennen: Eingabe pause", i + 1)
        i = index_of(lines, "Rennen: weiter", i)
        # Paused at 0.8 s and resumed at 1.6 s: the countdown's 2 (due at 0.9 s) comes only after.
        i = index_of(lines, "Rennen: Countdown 2", i)
        index_of(lines, "Rennen: LOS", i)

    def test_pause_menu_goes_on_restarts_and_quits(self):
        # Each race takes the whole -keys list again, so a restarted race pauses and restarts once more.
        cases = {
            "pause,down,back": ["Rennen: Eingabe back", "Rennen: weiter", "Rennen: Countdown 2"],
            "pause,key:Escape": ["Rennen: Eingabe key:Escape", "Rennen: weiter", "Rennen: Countdown 2"],
            "pause,down,accept": ["Rennen: Eingabe accept", "Rennen: Neustart", "Modus race, Strecke 1001",
                                  "Rennen: Countdown 3"],
            "pause,up,accept": ["Rennen: Eingabe accept", "Rennen: abgebrochen", "Modus menu"],
        }
        for keys, expected in cases.items():
            with self.subTest(keys=keys):
                run = race("-mode", "race", "-traffic", "0", "-keys", keys, "-turbo", "-quit", "5")
                self.assertEqual(run.code, 0, run.log)
                lines = run.log_lines()
                i = index_of(lines, "Rennen: Pause")
                for line in expected:
                    i = index_of(lines, line, i + 1)
                for line in ("Rennen: weiter", "Rennen: Neustart", "Rennen: abgebrochen"):
                    if line not in expected:
                        self.assertNotIn(line, lines[:i])

    def test_pause_menu_shows_over_the_halted_race_with_its_focus(self):
        # Paused at 0.8 s, the focus moved to the second button at 1.6 s.
        run = race("-mode", "race", "-traffic", "0", "-keys", "pause,down", "-res", "640x480", "-turbo",
                   "-shot", "shot.bmp", "-shot-at", "2")
        self.assertEqual(run.code, 0, run.log)
        bmp = Bitmap(run.folder / "shot.bmp")

        def focus_coloured(top):
            """Pixels of the focus colour (orange-yellow) in the button row from `top` down."""
            row = [bmp.pixel(x, y) for y in range(top, top + 25) for x in range(200, 440)]
            return sum(1 for r, g, b in row if r > 200 and g > 120 and b < 110)

        # The three buttons stand 40 units apart around the middle of the picture.
        first, second, third = focus_coloured(185), focus_coloured(225), focus_coloured(265)
        self.assertGreater(second, 100, (first, second, third))
        self.assertEqual((first, third), (0, 0))

    def test_speed_factor_scales_the_race(self):
        run = race("-mode", "race", "-traffic", "0", "-opponents", "1", "-speed", "2", "-turbo", "-quit", "30")
        self.assertEqual(run.code, 0, run.log)
        times = [line for line in run.log_lines() if re.fullmatch(r"Stand \d+:\d\d\.\d\d: Bildzeit .*", line)]
        # 30 s of game clock at twice the speed: about 57 s of race after the countdown.
        self.assertTrue(times and times[-1].startswith("Stand 0:55."), times)

    def test_missing_track_fails_with_its_message(self):
        run = race("-mode", "race", "-track", "9999", "-turbo", "-quit", "5")
        self.assertEqual(run.code, 1, run.log)
        self.assertIn("Fehler: Strecke 9999 fehlt in der Streckenliste (GLOBALB 0x34201)", run.log_lines())


class RacePicture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        common = ["-mode", "race", "-traffic", "0", "-res", "640x480", "-shot", "shot.bmp", "-shot-at", "1.5",
                  "-fixed-dt", "0.05", "-background"]
        cls.stock = race(*common)
        cls.red = race(*common, "-paint", "GLOSS_L1_COLOR03")

    def test_shows_the_city_behind_the_players_car(self):
        self.assertEqual(self.stock.code, 0, self.stock.log)
        self.assertIn("Bild shot.bmp (Modus race): gespeichert", self.stock.log_lines())
        bmp = Bitmap(self.stock.folder / "shot.bmp")
        r, g, b = bmp.pixel(320, 5)
        self.assertGreater(b, r + 20, "sky above")
        r, g, b = bmp.pixel(320, 470)
        self.assertLess(max(r, g, b) - min(r, g, b), 40, "grey road below")

    def test_the_players_car_is_in_front_of_the_camera(self):
        self.assertEqual(self.red.code, 0, self.red.log)

        def blue(run):
            bmp = Bitmap(run.folder / "shot.bmp")
            return sum(1 for y in range(260, 420) for x in range(250, 390)
                       if (lambda p: p[2] > p[0] + 60 and p[2] > 120)(bmp.pixel(x, y)))

        # The stock car's blue paint below the middle of the picture; painted
        # red, the player's car leaves no blue there.
        stock, red = blue(self.stock), blue(self.red)
        self.assertGreater(stock, 300, (stock, red))
        self.assertLess(red, stock // 5, (stock, red))

    def test_opponents_stand_beside_the_player(self):
        bmp = Bitmap(self.red.folder / "shot.bmp")
        blue = sum(1 for y in range(200, 480, 2) for x in range(0, 640, 2)
                   if (lambda p: p[2] > p[0] + 60 and p[2] > 120)(bmp.pixel(x, y)))
        self.assertGreater(blue, 100, "the computer drivers' blue cars on the grid")


if __name__ == "__main__":
    main()
