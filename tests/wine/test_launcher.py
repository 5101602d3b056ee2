"""trevok-launcher.exe under Wine: screenshots of its pages, saving velk.ini and
launcher.ini, starting a stand-in engine with the exact argument list, the
game-folder check and the discovery of the game folder in the registry."""
import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zlib
from pathlib import Path

from winetest import DELIVERABLE_BIN, TEST_BIN, WINE_RUN, WINE_STATE, WORK, main, pe_header, windows_path

LAUNCHER = "trevok-launcher.exe"
STAND_IN = "velk-engine-stand-in.exe"
GAME_FILES = [
    "Global\\GLOBALB.BUN", "Global\\GLOBALA.BUN", "Global\\INGAMEB.BUN", "FrontEnd\\FrontB.lzc",
    "Languages\\English.bin", "Languages\\LanguageTextures.bin", "Tracks\\TRACKB1001.lzc",
    "Tracks\\STREAML1RA.BUN", "Cars\\RX7\\GEOMETRY.BIN",
]
HEADER = "# trevok launcher. The settings of the game itself are in velk.ini.\n"


def make_game(folder, empty=()):
    """The nine files the folder check looks for (one byte each, or none for `empty`)."""
    for name in GAME_FILES:
        path = Path(folder, *name.split("\\"))
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(b"" if name in empty else b"x")
    return Path(folder)


def fresh_folder(name):
    WORK.mkdir(parents=True, exist_ok=True)
    return Path(tempfile.mkdtemp(prefix=name + "-", dir=WORK))


class Launcher:
    """One launcher in a folder of its own, with the stand-in as velk.exe unless told otherwise."""

    def __init__(self, engine=True, files=None):
        self.folder = fresh_folder("launcher")
        shutil.copy2(TEST_BIN / LAUNCHER, self.folder / LAUNCHER)
        if engine:
            shutil.copy2(TEST_BIN / STAND_IN, self.folder / "velk.exe")
        for name, text in (files or {}).items():
            (self.folder / name).write_text(text, encoding="utf-8")

    def run(self, args, cwd=None, timeout=120):
        environment = dict(os.environ)
        environment.pop("VELK_BACKGROUND", None)
        result = subprocess.run([str(WINE_RUN), str(self.folder / LAUNCHER), *args], env=environment,
                                cwd=cwd or self.folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=timeout)
        return result.returncode

    def log_lines(self, folder=None):
        path = Path(folder or self.folder) / "launcher.log"
        return path.read_text(encoding="utf-8").splitlines() if path.exists() else []

    def engine_call(self, timeout=60):
        """What the stand-in recorded: (arguments after argument 0, argument 0, current folder, VELK_BACKGROUND)."""
        path = self.folder / "engine-call.txt"
        deadline = time.monotonic() + timeout
        while not path.exists():
            if time.monotonic() > deadline:
                raise AssertionError("the engine was not started")
            time.sleep(0.2)
        fields = {"arg": []}
        for line in path.read_text(encoding="utf-8").splitlines():
            key, _, value = line.partition("\t")
            if key == "arg":
                fields["arg"].append(value)
            else:
                fields[key] = value
        return fields["arg"][1:], fields["arg"][0], fields["cwd"], fields["background"]


class Png:
    """A PNG read independently of the program: every chunk's CRC, the zlib
    header and Adler-32, and the PNG filters undone."""

    def __init__(self, path):
        data = Path(path).read_bytes()
        assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
        at, chunks = 8, []
        while at < len(data):
            length, kind = struct.unpack_from(">I4s", data, at)
            body = data[at + 8:at + 8 + length]
            (crc,) = struct.unpack_from(">I", data, at + 8 + length)
            assert crc == zlib.crc32(kind + body), f"bad CRC of {kind}"
            chunks.append((kind, body))
            at += 12 + length
        assert at == len(data), "bytes after the last chunk"
        assert [k for k, _ in chunks] == [b"IHDR", b"IDAT", b"IEND"], [k for k, _ in chunks]
        self.width, self.height, depth, colour, compression, filtering, interlace = struct.unpack(">IIBBBBB",
                                                                                                  chunks[0][1])
        assert (depth, colour, compression, filtering, interlace) == (8, 2, 0, 0, 0)
        stream = chunks[1][1]
        assert stream[:2] == b"\x78\x01", stream[:2]
        inflater = zlib.decompressobj()
        raw = inflater.decompress(stream)
        assert inflater.eof and not inflater.unused_data, "the zlib stream is incomplete or too long"
        assert struct.unpack(">I", stream[-4:])[0] == zlib.adler32(raw), "bad Adler-32"
        stride = self.width * 3
        assert len(raw) == (stride + 1) * self.height
        self.filters, rows, above = [], [], bytearray(stride)
        for y in range(self.height):
            kind = raw[y * (stride + 1)]
            row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
            self.filters.append(kind)
            for i in range(stride):
                a = row[i - 3] if i >= 3 else 0
                b = above[i]
                c = above[i - 3] if i >= 3 else 0
                if kind == 1:
                    row[i] = (row[i] + a) & 255
                elif kind == 2:
                    row[i] = (row[i] + b) & 255
                elif kind == 3:
                    row[i] = (row[i] + (a + b) // 2) & 255
                elif kind == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            rows.append(bytes(row))
            above = row
        self.rows = rows

    def pixel(self, x, y):
        return tuple(self.rows[y][3 * x:3 * x + 3])

    def text_lines(self, x0, x1):
        """Groups of neighbouring rows with dark (text) pixels between x0 and x1: the lines of labels there."""
        lines, inside = 0, False
        for row in self.rows:
            dark = any(max(row[3 * x:3 * x + 3]) < 90 for x in range(x0, x1))
            if dark and not inside:
                lines += 1
            inside = dark
        return lines

    def dark_pixels(self):
        return sum(1 for row in self.rows for x in range(self.width) if max(row[3 * x:3 * x + 3]) < 90)


class Program(unittest.TestCase):
    # Every Windows installation has these.
    SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "advapi32.dll",
                   "comctl32.dll", "uxtheme.dll", "msvcrt.dll"}

    def test_launcher_is_a_self_contained_gui_program_with_its_manifest(self):
        builds = [(TEST_BIN, 0x8664, b"amd64")]
        if (DELIVERABLE_BIN / LAUNCHER).exists():
            builds.append((DELIVERABLE_BIN, 0x14C, b"x86"))
        for folder, machine, architecture in builds:
            with self.subTest(machine=hex(machine)):
                found, subsystem, imports = pe_header(folder / LAUNCHER)
                self.assertEqual((found, subsystem), (machine, 2))
                self.assertEqual(set(imports) - self.SYSTEM_DLLS, set())
                data = (folder / LAUNCHER).read_bytes()
                for text in (b'name="trevok.Tools" version="1.0.0.0" processorArchitecture="' + architecture + b'"',
                             b'level="asInvoker" uiAccess="false"', b'name="Microsoft.Windows.Common-Controls" '
                             b'version="6.0.0.0"'):
                    self.assertIn(text, data)


class Screenshots(unittest.TestCase):
    # The least number of text lines in the left quarter of each page: the tab
    # names and the labels (15 option rows on "Sound and game", 12 bindings and
    # the note on "Controls"). A blank capture has none.
    LABEL_LINES = {0: 5, 1: 6, 2: 15, 3: 16, 4: 14, 7: 5}

    def test_each_tab_is_pictured_with_its_controls(self):
        launcher = Launcher()
        shots = {}
        for tab in (0, 1, 2, 3, 4, 7):
            shot = launcher.folder / f"tab{tab}.png"
            code = launcher.run(["-tab", str(tab), "-shot", windows_path(shot), "-quit"])
            self.assertEqual(code, 0, launcher.log_lines())
            shots[tab] = Png(shot)
        for tab, png in shots.items():
            with self.subTest(tab=tab):
                self.assertGreater(png.width, 500)
                self.assertGreater(png.height, 400)
                self.assertEqual(set(png.filters) - {0, 1, 2, 3, 4}, set())
                # Text of labels and buttons, and the rows of labels of the page.
                self.assertGreater(png.dark_pixels(), 800)
                self.assertGreaterEqual(png.text_lines(0, png.width // 4), self.LABEL_LINES[tab])
        pictures = [shots[t].rows for t in range(5)]
        self.assertEqual(len({b"".join(rows) for rows in pictures}), 5, "each tab shows its own page")
        self.assertEqual(shots[7].rows, shots[0].rows, "-tab 7 opens on the Game tab")

    def test_a_screenshot_that_cannot_be_written_ends_with_code_1(self):
        launcher = Launcher()
        code = launcher.run(["-shot", windows_path(launcher.folder / "missing" / "x.png"), "-quit"])
        self.assertEqual(code, 1)
        self.assertIn("Bild nicht gespeichert", launcher.log_lines())


class Saving(unittest.TestCase):
    def test_save_writes_both_files_and_keeps_unknown_keys(self):
        game = make_game(fresh_folder("game") / "My Game")
        config = fresh_folder("config")
        (config / "velk.ini").write_text("my_key = kept ; note\n# old comment\nwidth = 1024\nheight = 768\n"
                                         "volume_music = 3\nbind_throttle = garbage\nwindow = exclusive\n")
        (config / "launcher.ini").write_text("speed = 0,5\nreverse = 0\nmode = bogus\nunknown = 1\n")
        launcher = Launcher()
        code = launcher.run(["-config", windows_path(config), "-data", windows_path(game), "-save", "-quit"])
        self.assertEqual(code, 0, launcher.log_lines(config))
        velk_ini = (config / "velk.ini").read_text().splitlines()
        self.assertEqual(velk_ini[0], "# Settings of trevok (velk.exe and its launcher). Unknown keys are kept.")
        for line in ("window = exclusive", "fullscreen = exclusive", "width = 1024", "height = 768",
                     "volume_music = 3", "bind_throttle = Up, Num 8, Joy Y-"):
            self.assertIn(line, velk_ini)
        self.assertTrue(velk_ini[-1].startswith("my_key = kept"), velk_ini[-1])
        self.assertNotIn("# old comment", velk_ini)
        # The flag stored as "0" shows checked and is saved as "1"; the unknown
        # choice shows "(Default)" and is dropped.
        self.assertEqual((config / "launcher.ini").read_text(),
                         HEADER + f"game_dir = {windows_path(game)}\nreverse = 1\nspeed = 0,5\n")
        self.assertIn(f'Launcher: Spielordner "{windows_path(game)}": Kaldora found.', launcher.log_lines(config))
        self.assertFalse((launcher.folder / "velk.ini").exists())

    def test_save_in_a_background_run_without_config_writes_nothing(self):
        launcher = Launcher(files={"velk.ini": "width = 800\nheight = 600\n"})
        code = launcher.run(["-save", "-quit"])
        self.assertEqual(code, 0)
        self.assertIn("Launcher: Hintergrundmodus ohne -config, nichts gespeichert", launcher.log_lines())
        self.assertEqual((launcher.folder / "velk.ini").read_text(), "width = 800\nheight = 600\n")
        self.assertFalse((launcher.folder / "launcher.ini").exists())

    def test_refused_values_are_logged_and_end_with_code_1(self):
        cases = [
            ({"launcher.ini": "speed = 25\n"},
             'Launcher: -speed: "25" is not valid, expected a number from 0.1 to 20.'),
            ({"launcher.ini": "laps = 1.5\n"},
             'Launcher: -laps: "1.5" is not valid, expected a whole number from 1 to 99.'),
            ({"launcher.ini": "quit = nan\n"},
             'Launcher: -quit: "nan" is not valid, expected a number from 0.1 to 86400.'),
            ({"velk.ini": "width = 800\n"},
             "Launcher: Window size: leave both fields empty or enter at least 320 x 240."),
        ]
        for files, message in cases:
            with self.subTest(message=message):
                config = fresh_folder("config")
                for name, text in files.items():
                    (config / name).write_text(text)
                before = {name: (config / name).read_text() for name in files}
                launcher = Launcher()
                code = launcher.run(["-config", windows_path(config), "-save", "-quit"])
                self.assertEqual(code, 1)
                self.assertIn(message, launcher.log_lines(config))
                self.assertEqual({name: (config / name).read_text() for name in files}, before)


class Playing(unittest.TestCase):
    def test_play_starts_the_engine_with_the_exact_arguments(self):
        game = make_game(fresh_folder("game") / "My Kaldora Game")
        config = fresh_folder("config") / "cfg dir"
        config.mkdir()
        (config / "velk.ini").write_text("traffic = off\nwindow = exclusive\nwidth = 1280\nheight = 960\n")
        (config / "launcher.ini").write_text(
            "display_as_switches = 1\nmode = race\ncar = My Car\nmovie = say \"hi\"\nshot = C:\\out dir\\\n"
            "speed = 0,5\nkeys = accept,type:a b\nreverse = 1\n")
        launcher = Launcher()
        # The folder is given with a final backslash: the engine must get it back as it is.
        code = launcher.run(["-config", windows_path(config), "-data", windows_path(game) + "\\", "-background",
                             "-play"])
        self.assertEqual(code, 0, launcher.log_lines(config))
        args, program, cwd, background = launcher.engine_call()
        self.assertEqual(args, [
            "-data", windows_path(game) + "\\", "-mode", "race", "-car", "My Car", "-reverse", "-speed", "0.5",
            "-keys", "accept,type:a b", "-shot", "C:\\out dir\\", "-movie", 'say "hi"',
            "-window", "exclusive", "-res", "1280x960", "-integer", "1", "-borders", "blur", "-skipintro",
            "-traffic", "0"])
        self.assertEqual(program, windows_path(launcher.folder / "velk.exe"))
        self.assertEqual(cwd.rstrip("\\"), windows_path(launcher.folder))
        self.assertEqual(background, "1")
        started = [line for line in launcher.log_lines(config) if line.startswith("Launcher: ")
                   and "velk.exe" in line]
        self.assertEqual(len(started), 1)
        self.assertTrue(started[0].endswith(f'-data "{windows_path(game)}\\\\" -mode race -car "My Car" -reverse '
                                            '-speed 0.5 -keys "accept,type:a b" -shot "C:\\out dir\\\\" '
                                            '-movie "say \\"hi\\"" -window exclusive -res 1280x960 -integer 1 '
                                            '-borders blur -skipintro -traffic 0'), started[0])
        self.assertIn("reverse = 1", (config / "launcher.ini").read_text())

    def test_a_relative_game_folder_is_passed_absolute(self):
        root = fresh_folder("relative")
        make_game(root / "games" / "Kaldora")
        launcher = Launcher()
        code = launcher.run(["-data", "games\\Kaldora", "-background", "-play"], cwd=root)
        self.assertEqual(code, 0, launcher.log_lines())
        args, _, _, _ = launcher.engine_call()
        self.assertEqual(args, ["-data", windows_path(root / "games" / "Kaldora")])

    def test_play_reports_what_is_missing_and_ends_with_code_1(self):
        game = make_game(fresh_folder("game") / "Kaldora")
        cases = [
            (True, windows_path(game.parent / "elsewhere"), "Launcher: The game folder is incomplete."),
            (False, windows_path(game), "Launcher: velk.exe is not next to the launcher. Please reinstall trevok."),
        ]
        for engine, folder, message in cases:
            with self.subTest(message=message):
                launcher = Launcher(engine=engine)
                code = launcher.run(["-data", folder, "-background", "-play", "-quit"])
                self.assertEqual(code, 1)
                self.assertIn(message, launcher.log_lines())
                self.assertFalse((launcher.folder / "engine-call.txt").exists())


class FolderCheck(unittest.TestCase):
    def test_the_check_names_what_is_wrong(self):
        root = fresh_folder("folders")
        make_game(root / "empty stream", empty=("Tracks\\STREAML1RA.BUN",))
        (root / "no game").mkdir()
        (root / "Spiel \u4e2d").mkdir()
        cases = [
            ("missing", "The game is not in this folder (Global\\GLOBALB.BUN is missing or empty)."),
            ("no game", "The game is not in this folder (Global\\GLOBALB.BUN is missing or empty)."),
            ("empty stream", "The game is not in this folder (Tracks\\STREAML1RA.BUN is missing or empty)."),
        ]
        for name, message in cases:
            with self.subTest(folder=name):
                launcher = Launcher()
                self.assertEqual(launcher.run(["-data", f' "{windows_path(root / name)}" ', "-quit"]), 0)
                self.assertIn(f'Launcher: Spielordner "{windows_path(root / name)}": {message}', launcher.log_lines())
        launcher = Launcher()
        folder = windows_path(root / "Spiel \u4e2d")
        self.assertEqual(launcher.run(["-data", folder, "-quit"]), 0)
        self.assertIn(f'Launcher: Spielordner "{folder}": '
                      "The folder name contains characters the engine cannot open.", launcher.log_lines())
        # An empty -data leaves the folder to the discovery, which finds none here.
        launcher = Launcher()
        self.assertEqual(launcher.run(["-data", "", "-quit"]), 0)
        self.assertIn('Launcher: Spielordner "": Choose the folder where Kaldora is installed.', launcher.log_lines())


class Typing(unittest.TestCase):
    TITLE = "trevok Launcher 0.3.0"

    def drive(self, launcher, steps, args):
        """Runs the launcher under the driver, which types and clicks as the steps say."""
        shutil.copy2(TEST_BIN / "velk-dialog-driver.exe", launcher.folder / "driver.exe")
        environment = dict(os.environ)
        environment.pop("VELK_BACKGROUND", None)
        result = subprocess.run([str(WINE_RUN), str(launcher.folder / "driver.exe"),
                                 windows_path(launcher.folder / LAUNCHER), self.TITLE, *steps, "--", *args],
                                env=environment, cwd=launcher.folder, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=180)
        return result.returncode

    def test_save_checks_the_folder_as_typed_and_the_timer_checks_it_after_a_pause(self):
        launcher = Launcher(engine=False)
        first = make_game(launcher.folder / "game A")
        typed = make_game(launcher.folder / "game B")
        config = fresh_folder("config")
        # "game B" is typed relative to the launcher's current folder and saved
        # at once, before the folder check's timer has run.
        code = self.drive(launcher, ["set:1010:game B", "click:1002", "wait:300", "set:1010:nowhere", "wait:1500",
                                     "close"],
                          ["-data", windows_path(first), "-config", windows_path(config), "-background"])
        self.assertEqual(code, 0, launcher.log_lines(config))
        self.assertEqual((config / "launcher.ini").read_text(), HEADER + f"game_dir = {windows_path(typed)}\n")
        checks = [line for line in launcher.log_lines(config) if line.startswith("Launcher: Spielordner")]
        self.assertEqual(checks, [
            f'Launcher: Spielordner "{windows_path(first)}": Kaldora found.',
            f'Launcher: Spielordner "{windows_path(typed)}": Kaldora found.',
            f'Launcher: Spielordner "{windows_path(launcher.folder / "nowhere")}": '
            "The game is not in this folder (Global\\GLOBALB.BUN is missing or empty).",
        ])

    def test_typed_values_are_checked_before_anything_is_saved(self):
        launcher = Launcher(engine=False)
        game = make_game(launcher.folder / "game")
        config = fresh_folder("config")
        (config / "velk.ini").write_text("my_key = kept\n")
        throttle = 2000 + 17  # the row of bind_throttle, the 18th option
        steps = ["set:1022:800", "set:1023:", "click:1002",
                 "set:1023:600", f"set:{throttle}:Bogus", "click:1002",
                 f"set:{throttle}:W, Up, Joy Y-", "click:1002", "close"]
        code = self.drive(launcher, steps, ["-data", windows_path(game), "-config", windows_path(config),
                                            "-background"])
        # Errors in a background run end it with code 1.
        self.assertEqual(code, 1)
        errors = [line for line in launcher.log_lines(config)
                  if line.startswith("Launcher: ") and "Spielordner" not in line]
        self.assertEqual(errors, ["Launcher: Window size: leave both fields empty or enter at least 320 x 240.",
                                  'Launcher: Throttle: "Bogus" is not valid.'])
        velk_ini = (config / "velk.ini").read_text().splitlines()
        for line in ("width = 800", "height = 600", "bind_throttle = W, Up, Joy Y-", "my_key = kept"):
            self.assertIn(line, velk_ini)


def wine_prefix():
    return Path(os.environ.get("VELK_WINEPREFIX64", WINE_STATE / "prefix64"))


SETUP_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\trevok"
RETAIL_KEY = r"HKLM\SOFTWARE\Wow6432Node\OLMEK GAMES\Kaldora"


def reg(*args):
    """Wine's reg.exe in the tests' 64-bit prefix."""
    tool = wine_prefix() / "drive_c/windows/system32/reg.exe"
    return subprocess.run([str(WINE_RUN), str(tool), *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=120).returncode


class Registry(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not (wine_prefix() / "drive_c/windows/system32/reg.exe").exists():
            Launcher(engine=False).run(["-quit"])  # makes the prefix

    def setUp(self):
        self.clean()
        self.addCleanup(self.clean)

    @staticmethod
    def clean():
        reg("delete", SETUP_KEY, "/f")
        reg("delete", r"HKLM\SOFTWARE\Wow6432Node\OLMEK GAMES", "/f")

    def started_with(self, launcher, config):
        code = launcher.run(["-config", windows_path(config), "-background", "-play"])
        self.assertEqual(code, 0, launcher.log_lines(config))
        args, _, _, _ = launcher.engine_call()
        return args[1]

    def test_the_setup_entry_comes_first_and_is_not_stored_again(self):
        setup_game = make_game(fresh_folder("setup-game") / "Kaldora")
        retail_game = make_game(fresh_folder("retail-game") / "Kaldora")
        self.assertEqual(reg("add", SETUP_KEY, "/v", "GameDir", "/t", "REG_SZ", "/d", windows_path(setup_game), "/f"), 0)
        self.assertEqual(reg("add", RETAIL_KEY, "/v", "Install Dir", "/t", "REG_SZ", "/d", windows_path(retail_game),
                             "/f"), 0)
        config = fresh_folder("config")
        self.assertEqual(self.started_with(Launcher(), config), windows_path(setup_game))
        # The folder that is found anyway is no choice of the player's.
        self.assertEqual((config / "launcher.ini").read_text(), HEADER)

    def test_values_that_are_no_short_string_are_skipped(self):
        retail_game = make_game(fresh_folder("retail-game") / "Kaldora")
        self.assertEqual(reg("add", RETAIL_KEY, "/v", "Install Dir", "/t", "REG_SZ", "/d", windows_path(retail_game),
                             "/f"), 0)
        for kind, value in (("REG_DWORD", "7"), ("REG_SZ", "C:\\" + "x" * 300), ("REG_EXPAND_SZ", "C:\\games")):
            with self.subTest(kind=kind, length=len(value)):
                self.assertEqual(reg("add", SETUP_KEY, "/v", "GameDir", "/t", kind, "/d", value, "/f"), 0)
                self.assertEqual(self.started_with(Launcher(), fresh_folder("config")), windows_path(retail_game))

    def test_the_program_folder_when_the_entry_holds_no_game(self):
        self.assertEqual(reg("add", SETUP_KEY, "/v", "GameDir", "/t", "REG_SZ", "/d",
                             windows_path(fresh_folder("no-game")), "/f"), 0)
        launcher = Launcher()
        make_game(launcher.folder)
        self.assertEqual(self.started_with(launcher, fresh_folder("config")), windows_path(launcher.folder))


if __name__ == "__main__":
    main()
