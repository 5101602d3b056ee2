"""trevok-setup.exe under Wine, always under a test root: silent install and
removal with byte-equal programs, shortcuts read back through the shell's link
object, every value of the Apps entry, the setup log and the exit codes; a
locked program file; the removal of the setup's own copy; and nothing changed
outside the root. The tests run one after another: the test key has a fixed
name, and each test deletes what it adds."""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from winetest import TEST_BIN, WINE_RUN, WINE_STATE, WORK, main, windows_path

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


def prefix():
    return Path(os.environ.get("VELK_WINEPREFIX64", WINE_STATE / "prefix64"))


def run(exe, *args, cwd=None, timeout=300):
    environment = dict(os.environ)
    environment.pop("VELK_BACKGROUND", None)
    # Output goes to a file, not a pipe: Wine's helper processes started during
    # a run may outlive it (while another program keeps the prefix busy) and
    # would hold a pipe open until they end.
    with tempfile.TemporaryFile() as output:
        result = subprocess.run([str(WINE_RUN), str(exe), *args], env=environment, cwd=cwd or WORK,
                                stdout=output, stderr=subprocess.STDOUT, timeout=timeout)
        output.seek(0)
        return result.returncode, output.read().decode("utf-8", "replace")


def reg(*args):
    return run(prefix() / "drive_c/windows/system32/reg.exe", *args, timeout=120)


def reg_values(key):
    """{name: (type, text)} of a key, or None when it does not exist. Read from
    an export, which is UTF-16 whatever the console's code page."""
    export = WORK / "key.reg"
    export.unlink(missing_ok=True)
    code, _ = reg("export", key, windows_path(export), "/y")
    if code != 0 or not export.exists():
        return None
    values = {}
    for line in export.read_text(encoding="utf-16").splitlines():
        match = re.fullmatch(r'"((?:[^"\\]|\\.)*)"=(?:"((?:[^"\\]|\\.)*)"|dword:([0-9a-f]{8}))', line)
        if not match:
            continue
        name = re.sub(r"\\(.)", r"\1", match[1])
        if match[3] is not None:
            values[name] = ("REG_DWORD", hex(int(match[3], 16)))
        else:
            values[name] = ("REG_SZ", re.sub(r"\\(.)", r"\1", match[2]))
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
    for top in (prefix() / "drive_c/users", WINE_STATE / "home"):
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

    def test_install_launch_and_remove_change_nothing_outside_the_root(self):
        self.assertIsNone(reg_values(REAL_KEY))
        before = snapshot()
        code, log = self.install("/desktop")
        self.assertEqual(code, 0, log)
        app = windows_path(self.app)
        self.assertEqual(log, ["trevok-setup 0.3.0 started", f"Installing to {app}, game {windows_path(self.game)}",
                               "Installed", "Done, exit code 0"])
        self.assertEqual((self.app / "velk.exe").read_bytes(), self.engine)
        self.assertEqual((self.app / "trevok-launcher.exe").read_bytes(), self.launcher)
        self.assertEqual((self.app / SETUP).read_bytes(), self.setup_exe.read_bytes())
        for folder in (self.root / "startmenu" / "trevok", self.root / "desktop"):
            self.assertEqual(self.link(folder / "trevok.lnk"),
                             [app + "\\trevok-launcher.exe", app, app + "\\trevok-launcher.exe,0", "Kaldora (trevok)"])
        root = windows_path(self.root)
        self.assertEqual(reg_values(APPS_KEY), {
            "DisplayName": ("REG_SZ", "trevok"),
            "DisplayVersion": ("REG_SZ", "0.3.0"),
            "Publisher": ("REG_SZ", "trevok"),
            "DisplayIcon": ("REG_SZ", app + "\\velk.exe"),
            "InstallLocation": ("REG_SZ", app),
            "UninstallString": ("REG_SZ", f'"{app}\\{SETUP}" /uninstall /testroot "{root}"'),
            "QuietUninstallString": ("REG_SZ", f'"{app}\\{SETUP}" /S /uninstall /testroot "{root}"'),
            "GameDir": ("REG_SZ", windows_path(self.game)),
            "NoModify": ("REG_DWORD", "0x1"),
            "NoRepair": ("REG_DWORD", "0x1"),
        })

        # The installed launcher runs from its folder and keeps its log there.
        code, _ = run(self.app / "trevok-launcher.exe", "-quit", cwd=self.app)
        self.assertEqual(code, 0)
        self.assertTrue((self.app / "launcher.log").exists())
        (self.app / "velk.ini").write_text("[display]\n")

        code, log = self.remove()
        self.assertEqual(code, 0, log)
        self.assertEqual(log, ["trevok-setup 0.3.0 started", f"Uninstalling from {app}", "Uninstalled",
                               "Done, exit code 0"])
        self.assertIsNone(reg_values(APPS_KEY))
        self.assertIsNone(reg_values(TEST_KEY))
        # The player's settings stay, with the folder; everything else is gone.
        self.assertEqual(sorted(p.relative_to(self.root).as_posix() for p in self.root.rglob("*")),
                         ["app", "app/velk.ini", "desktop", "startmenu"])
        self.assertEqual(snapshot(), before)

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

    def test_a_locked_program_stops_install_and_removal(self):
        self.assertEqual(self.install()[0], 0)
        ready, release = self.root / "locked", self.root / "release"
        locker = subprocess.Popen([str(WINE_RUN), str(TEST_BIN / PROBE), "lock", windows_path(self.app / "velk.exe"),
                                   windows_path(ready), windows_path(release)])
        try:
            deadline = time.monotonic() + 60
            while not ready.exists():
                self.assertLess(time.monotonic(), deadline, "the file was not locked")
                time.sleep(0.2)
            app = windows_path(self.app)
            code, log = self.install()
            self.assertEqual(code, 1, log)
            self.assertIn(f"Error: Could not write to {app}. Is the game or the launcher still running?", log)
            code, log = self.remove()
            self.assertEqual(code, 1, log)
            self.assertIn(f"Error: Could not remove {app}\\velk.exe. Is the game or the launcher still running?", log)
            self.assertEqual(reg_values(APPS_KEY)["GameDir"], ("REG_SZ", windows_path(self.game)))
            self.assertTrue((self.root / "startmenu" / "trevok" / "trevok.lnk").exists())
            self.assertTrue((self.app / SETUP).exists())
        finally:
            release.write_text("")
            locker.wait(timeout=60)
        self.assertEqual(self.remove()[0], 0)
        self.assertFalse(self.app.exists())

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
