"""The 32-bit launcher and setup under Wine, natively or under the emulator
(see scripts/wine-run): the launcher saves the same settings as its 64-bit
build, and the setup installs the 32-bit programs it carries and removes them
again."""
import tempfile
import unittest
from pathlib import Path

from test_setup import make_game
from winetest import DELIVERABLE_BIN, WORK, can_run_32bit_programs, demo_game, main, run_program, windows_path

TIMEOUT = 1200


def fresh_folder(name):
    WORK.mkdir(parents=True, exist_ok=True)
    return Path(tempfile.mkdtemp(prefix=name + "-", dir=WORK))


@unittest.skipUnless(can_run_32bit_programs(), "this machine runs no 32-bit Wine, not even emulated")
class Tools32(unittest.TestCase):
    def test_launcher_saves_what_the_64_bit_build_saves(self):
        saved = {}
        for build, bin_dir in (("64", None), ("32", DELIVERABLE_BIN)):
            config = fresh_folder("config" + build)
            (config / "velk.ini").write_text("my_key = kept\nwidth = 1024\nheight = 768\nwindow = exclusive\n")
            run = run_program("trevok-launcher.exe", ["-config", windows_path(config), "-data",
                                                      windows_path(demo_game()), "-save", "-quit"],
                              bin_dir=bin_dir, timeout=TIMEOUT)
            self.assertEqual(run.code, 0, (build, run.stdout))
            saved[build] = {name: (config / name).read_text() for name in ("velk.ini", "launcher.ini")}
        self.assertIn("width = 1024", saved["32"]["velk.ini"].splitlines())
        self.assertIn(f"game_dir = {windows_path(demo_game())}", saved["32"]["launcher.ini"].splitlines())
        self.assertEqual(saved["32"], saved["64"])

    def test_setup_installs_its_32_bit_programs_and_removes_them(self):
        root = fresh_folder("root")
        app = root / "app"
        game = make_game(fresh_folder("game") / "Kaldora")
        run = run_program("trevok-setup.exe", ["/S", "/game", windows_path(game), "/testroot",
                                               windows_path(root)], bin_dir=DELIVERABLE_BIN, timeout=TIMEOUT)
        self.assertEqual(run.code, 0, run.stdout)
        for name in ("velk.exe", "trevok-launcher.exe", "trevok-setup.exe"):
            self.assertEqual((app / name).read_bytes(), (DELIVERABLE_BIN / name).read_bytes(), name)
        self.assertTrue((root / "startmenu" / "trevok" / "trevok.lnk").is_file())

        run = run_program("trevok-setup.exe", ["/S", "/uninstall", "/testroot", windows_path(root)],
                          bin_dir=DELIVERABLE_BIN, timeout=TIMEOUT)
        self.assertEqual(run.code, 0, run.stdout)
        self.assertFalse((app / "velk.exe").exists())
        self.assertFalse((app / "trevok-launcher.exe").exists())
        self.assertFalse((root / "startmenu" / "trevok" / "trevok.lnk").exists())


if __name__ == "__main__":
    main()
