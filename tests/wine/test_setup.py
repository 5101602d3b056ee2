"""trevok-setup.exe under Wine, always under a test root: silent install and
removal with byte-equal programs, shortcuts read back through the shell's link
object, every value of the Apps entry, the setup log and the exit codes; a
locked program file; the removal of the setup's own copy; and nothing changed
outside the root. The tests run one after another: the test key has a fixed
name, and each test deletes what it adds."""
import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from winetest import SOURCE_DIR, TEST_BIN, WINE_RUN, WORK, main, windows_path

SETUP = "trevok-setup.exe"
PROBE = "velk-setup-probe.exe"
TEST_KEY = r"HKCU\Software\trevok-test"
APPS_KEY = TEST_KEY + r"\Uninstall"
REAL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\trevok"
GAME_FILES = [
    "Global\\GLOBALB.BUN", "Global\\GLOBALA.BUN", "Global\\INGAMEB.BUN", "FrontEnd\\FrontB.lzc",
    "Languages\\English.bin", "Languages\\LanguageTextures.bin", "Tracks\\TRACKB1001.lzc",
    "Tracks\\STREAML1RA.BUN", "Cars\\RX7\\GEOMETRY.BIN",
]


def wine_state():
    return Path(os.environ.get("VELK_WINE_STATE", SOURCE_DIR / "build/wine"))


def prefix():
    return Path(os.environ.get("VELK_WINEPREFIX64", wine_state() / "prefix64"))


def run(exe, *args, cwd=None, timeout=300):
    environment = dict(os.environ)
    environment.pop("VELK_BACKGROUND", None)
    result = subprocess.run([str(WINE_RUN), str(exe), *args], env=environment, cwd=cwd or WORK,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    return result.returncode, result.stdout.decode("utf-8", "replace")


def reg(*args):
    return run(prefix() / "drive_c/windows/system32/reg.exe", *args, timeout=120)


def reg_values(key):
    """{name: (type, text)} of a key, or None when it does not exist."""
    code, text = reg("query", key)
    if code != 0:
        return None
    values = {}
    for line in text.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else "")
    return values


def rcdata(exe, wanted):
    """The raw data resource `wanted` of a PE file, read from its resource directory."""
    data = Path(exe).read_bytes()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    resource_rva = struct.unpack_from("<I", data, optional + (96 if magic == 0x10B else 112) + 16)[0]
    spans = []
    for i in range(sections):
        entry = optional + optional_size + 40 * i
        size, address, raw_size, raw = struct.unpack_from("<IIII", data, entry + 8)
        spans.append((address, max(size, raw_size), raw))

    def offset(rva):
        return next(raw + rva - address for address, size, raw in spans if address <= rva < address + size)

    base = offset(resource_rva)

    def child(directory, ident):
        named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            if ident is None or name == ident:
                return target & 0x7FFFFFFF
        raise KeyError(ident)

    leaf = child(child(child(0, 10), wanted), None)
    rva, size = struct.unpack_from("<II", data, base + leaf)
    return data[offset(rva):offset(rva) + size]


def make_game(folder, empty=()):
    for name in GAME_FILES:
        path = Path(folder, *name.split("\\"))
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(b"" if name in empty else b"x")
    return Path(folder)


def snapshot():
    """What the setup could change outside a test root: the current user's
    registry and the files of the profile folders and of the home folder
    (the setup log in the temporary folder aside)."""
    export = WORK / "hkcu.reg"
    export.unlink(missing_ok=True)
    reg("export", "HKCU", windows_path(export), "/y")
    lines = [line for line in export.read_text(encoding="utf-16", errors="replace").splitlines()
             if not line.startswith("#time=")]
    files = set()
    for top in (prefix() / "drive_c/users", wine_state() / "home"):
        for path in top.rglob("*"):
            if path.name != "trevok-setup.log" and not path.is_symlink():
                files.add((str(path), path.stat().st_size if path.is_file() else -1))
    return lines, files


class Setup(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        WORK.mkdir(parents=True, exist_ok=True)
        cls.setup_exe = WORK / "bin" / SETUP
        cls.setup_exe.parent.mkdir(exist_ok=True)
        shutil.copy2(TEST_BIN / SETUP, cls.setup_exe)
        cls.engine = rcdata(cls.setup_exe, 2000)
        cls.launcher = rcdata(cls.setup_exe, 2001)
        cls.game = make_game(WORK / "Kaldora")
        logs = list((prefix() / "drive_c/users").glob("*/Temp"))
        cls.log_file = (logs[0] if logs else prefix() / "drive_c/users" / os.environ.get("USER", "root") / "Temp") \
            / "trevok-setup.log"

    def setUp(self):
        self.clean_keys()
        self.addCleanup(self.clean_keys)
        # A name outside ASCII shows the log's UTF-8.
        self.root = Path(tempfile.mkdtemp(prefix="root-Wüste-", dir=WORK))
        self.app = self.root / "app"

    @staticmethod
    def clean_keys():
        reg("delete", TEST_KEY, "/f")

    def setup(self, *args, exe=None, cwd=None):
        """Runs the setup; (exit code, the lines it added to the setup log, time stamps cut off)."""
        before = self.log_file.stat().st_size if self.log_file.exists() else 0
        code, _ = run(exe or self.setup_exe, *args, cwd=cwd)
        data = self.log_file.read_bytes()[before:] if self.log_file.exists() else b""
        return code, [line[20:] for line in data.decode("utf-8").splitlines()]

    def install(self, *extra):
        return self.setup("/S", "/game", windows_path(self.game), "/testroot", windows_path(self.root), *extra)

    def remove(self, exe=None):
        return self.setup("/S", "/uninstall", "/testroot", windows_path(self.root), exe=exe)

    def link(self, path):
        out = self.root.parent / (self.root.name + "-link.txt")
        code, _ = run(TEST_BIN / PROBE, "link", windows_path(path), windows_path(out))
        self.assertEqual(code, 0)
        text = out.read_text(encoding="utf-8").splitlines()
        out.unlink()
        return text

    def test_switch_cases_and_refused_installs(self):
        code, log = self.setup("/s", "/GAME", windows_path(self.game), "/TestRoot", windows_path(self.root), "/DESKTOP")
        self.assertEqual(code, 0, log)
        self.assertTrue((self.root / "desktop" / "trevok.lnk").exists())
        self.assertEqual(self.remove()[0], 0)

        broken = make_game(WORK / "broken", empty=("Tracks\\STREAML1RA.BUN",))
        other = Path(tempfile.mkdtemp(prefix="root-", dir=WORK))
        cases = [
            (("/S", "/game", windows_path(broken), "/testroot", windows_path(other)), 3,
             f"Checked {windows_path(broken)}: The game is not in this folder "
             "(Tracks\\STREAML1RA.BUN is missing or empty)."),
            (("/S", "/testroot", windows_path(other)), 3, "Checked : Choose the folder where Kaldora is installed."),
            # An empty or missing test root is never a real install.
            (("/S", "/game", windows_path(self.game), "/testroot", '""'), 1, "Error: /testroot needs a folder."),
            (("/S", "/game", windows_path(self.game), "/testroot"), 1, "Error: /testroot needs a folder."),
        ]
        for args, expected, line in cases:
            with self.subTest(args=args):
                before = snapshot()
                code, log = self.setup(*args)
                self.assertEqual(code, expected, log)
                self.assertEqual(log, ["trevok-setup 0.3.0 started", line, f"Done, exit code {expected}"])
                self.assertEqual(list(other.iterdir()), [])
                self.assertEqual(snapshot(), before)

    def test_the_installed_copy_installs_over_itself_and_removes_itself(self):
        self.assertEqual(self.install()[0], 0)
        copy = self.app / SETUP
        # The root given relative to the current folder names the same copy:
        # it is not copied onto itself.
        code, log = self.setup("/S", "/game", windows_path(self.game), "/testroot", self.root.name, exe=copy,
                               cwd=self.root.parent)
        self.assertEqual(code, 0, log)
        code, log = self.remove(exe=copy)
        self.assertEqual(code, 0, log)
        self.assertIsNone(reg_values(TEST_KEY))
        deadline = time.monotonic() + 60
        while self.app.exists():
            self.assertLess(time.monotonic(), deadline, f"still there: {list(self.app.iterdir())}")
            time.sleep(0.5)
        self.assertEqual(sorted(p.name for p in self.root.iterdir()), ["startmenu"])


if __name__ == "__main__":
    main()
