"""The front end's screens in velk.exe on the demo game: the quick race from
the main menu to the race, the way back, and a game without its menu
packages."""
import shutil
import unittest

from winetest import WORK, demo_game, main, run_engine, windows_path


def menu(keys, *extra, data=None, quit_at="6"):
    # Without -mode the menu is the first mode.
    return run_engine(["-data", windows_path(data or demo_game()), "-skipintro", "-res", "640x480",
                       "-fixed-dt", "0.05", "-quit", quit_at, "-background", "-keys", keys, *extra])


def in_order(lines, wanted):
    """The index of each wanted line, each found after the one before."""
    found, start = [], 0
    for line in wanted:
        index = lines.index(line, start)
        found.append(index)
        start = index + 1
    return found


class QuickRace(unittest.TestCase):
    def test_main_menu_through_kind_track_and_car_starts_the_race(self):
        run = menu("accept,accept,accept,accept", quit_at="8")
        lines = run.log_lines()
        in_order(lines, ["Frontend: MU_Main_PC.fng", "Menü: Hauptmenü geladen", "Menü: Taste accept",
                         "Frontend: MU_QuickRaceModeSelect.fng", "Menü: Taste accept",
                         "Frontend: MU_QuickRaceTrackSelect.fng", "Menü: Taste accept",
                         "Frontend: MU_QuickRaceCarSelect.fng", "Menü: Taste accept"])
        chosen = [line for line in lines if line.startswith("Frontend: Rennen Modus 0, Strecke 1001, Auto ")]
        self.assertEqual(len(chosen), 1, run.log)
        in_order(lines, [chosen[0], "Menü: Rennen Modus 0, Strecke 1001", "Modus race, Strecke 1001"])

    def test_back_returns_through_the_screens_to_the_main_menu(self):
        run = menu("accept,accept,accept,back,back,back,back")
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        in_order(lines, ["Frontend: MU_QuickRaceCarSelect.fng", "Menü: Taste back",
                         "Frontend: MU_QuickRaceTrackSelect.fng", "Menü: Taste back",
                         "Frontend: MU_QuickRaceModeSelect.fng", "Menü: Taste back", "Frontend: MU_Main_PC.fng",
                         "Menü: Taste back", "velk: beendet"])
        self.assertFalse([line for line in lines if "Rennen" in line], run.log)


class MissingPackages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The demo game with a menu archive that holds no package at all.
        cls.game = WORK / "demo-game-no-menus"
        shutil.rmtree(cls.game, ignore_errors=True)
        shutil.copytree(demo_game(), cls.game)
        (cls.game / "FrontEnd" / "FrontB.lzc").write_bytes(b"")

    def test_the_menu_fails_naming_the_package(self):
        run = menu("accept", data=self.game)
        self.assertEqual(run.code, 1, run.log)
        self.assertIn("FEng-Paket fehlt: MU_Main_PC.fng", run.log_lines()[-1])

    def test_with_debug_the_race_takes_over(self):
        run = menu("accept", "-debug", "-track", "1002", data=self.game, quit_at="2")
        lines = run.log_lines()
        failure = [line for line in lines if line.startswith("Menü geht nicht (")]
        self.assertEqual(len(failure), 1, run.log)
        self.assertIn("FEng-Paket fehlt: MU_Main_PC.fng", failure[0])
        self.assertIn("Modus race, Strecke 1002", lines)


if __name__ == "__main__":
    main()
