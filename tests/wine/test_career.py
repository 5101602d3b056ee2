"""The career of velk.exe on the demo game: the automatic runs of -event-id
and -autocareer start a new career, save it, and ask for the first stage of
the event they choose; an unusable save is copied aside before it is
replaced; a profile folder is opened. Every save is checked by a reader of
its own here."""
import unittest

from winetest import demo_game, main, run_engine, windows_path

UNATTENDED = ["-turbo", "-testpilot", "-quit", "3"]


def fnv1a(data):
    h = 0x811C9DC5
    for byte in data:
        h = ((h ^ byte) * 0x01000193) & 0xFFFFFFFF
    return h


def read_save(data):
    """The save's values by key, after checking its sum, version and digit lines."""
    at = data.rindex(b"sum ")
    assert int(data[at + 4:].split()[0], 16) == fnv1a(data[:at]), "checksum"
    tokens = data[:at].decode("ascii").split()
    assert tokens[:2] == ["velk-career", "1"], tokens[:2]
    values = {}
    i = 2
    while i < len(tokens):
        key = tokens[i]
        width = 2 if key == "ride" else 1
        values[key] = tokens[i + 1:i + 1 + width]
        i += 1 + width
    status = values["status"][0]
    assert len(status) == 256 and set(status) <= set("012345"), status
    assert len(values["bought"][0]) == 9 and len(values["levels"][0]) == 11
    return values


def career_run(folder, *args):
    save = folder / "career.txt"
    return run_engine(["-data", windows_path(demo_game()), "-career", windows_path(save), *args, *UNATTENDED]), save


class AutomaticStart(unittest.TestCase):
    def test_event_id_drives_a_closed_event_of_a_new_career(self):
        folder = demo_game().parent / "event-id"
        folder.mkdir(exist_ok=True)
        run, save = career_run(folder, "-event-id", "53")
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        expected = [
            "Karriere: neue Karriere, Auto PIKO, Bargeld 2000",
            f"Karriere: gespeichert in {windows_path(save)}",
            "Karriere: Event 53 ist in diesem Spielstand nicht offen, es wird trotzdem gefahren",
            "Karriere: Event 53, Etappe 1 von 3, Strecke 1001, circuit, 1 Runde(n), 3 Gegner, Schwierigkeit 1",
            "Karriere: Gegner Jana fährt FALKE (Preset RIVAL_RED)",
            "Karriere: Gegner Rex fährt TEMPEST (Preset BOSS)",
            "Karriere: Gegner Geist fährt PIKO (Preset unbekannt)",
        ]
        positions = [lines.index(line) for line in expected]
        self.assertEqual(positions, sorted(positions), run.log)
        values = read_save(save.read_bytes())
        self.assertEqual(values["car"], ["PIKO"])
        self.assertEqual(float(values["cash"][0]), 2000.0)
        self.assertEqual(values["status"][0][0], "2")

    def test_autocareer_chooses_the_first_open_event(self):
        folder = demo_game().parent / "autocareer"
        folder.mkdir(exist_ok=True)
        run, save = career_run(folder, "-autocareer", "3")
        self.assertEqual(run.code, 0, run.log)
        self.assertIn("Karriere: Event 1, Etappe 1 von 1, Strecke 1001, circuit, 1 Runde(n), 1 Gegner, Schwierigkeit 1",
                      run.log_lines())
        read_save(save.read_bytes())

    def test_an_unusable_save_is_copied_aside_first(self):
        folder = demo_game().parent / "unusable"
        folder.mkdir(exist_ok=True)
        broken = b"velk-career 1\ncash 99999999\ncar RX7\nsum 00000000\n"
        (folder / "career.txt").write_bytes(broken)
        run, save = career_run(folder, "-event-id", "1")
        self.assertEqual(run.code, 0, run.log)
        self.assertIn(f"Karriere: Spielstand {windows_path(save)} unbrauchbar (Version oder Prüfsumme), "
                      "neue Karriere beim Start", run.log_lines())
        self.assertEqual((folder / "career.txt.bad").read_bytes(), broken)
        self.assertEqual(read_save(save.read_bytes())["car"], ["PIKO"])


class Profiles(unittest.TestCase):
    def test_a_profile_folder_is_opened(self):
        folder = demo_game().parent / "profiles"
        (folder).mkdir(exist_ok=True)
        (folder / "profiles.txt").write_text("Anna\nanna\nBob\n")
        run = run_engine(["-data", windows_path(demo_game()), "-profiles", windows_path(folder), "-quit", "2"])
        self.assertEqual(run.code, 0, run.log)
        self.assertIn("Karriere: Spielerprofile, 2 vorhanden", run.log_lines())


if __name__ == "__main__":
    main()
