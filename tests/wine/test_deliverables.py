"""The 32-bit programs as files, and as programs where 32-bit Wine can run."""
import unittest

from winetest import DELIVERABLE_BIN, can_run_32bit_wine, main, pe_header, run_program

# DLLs that every Windows installation has; anything else would have to ship
# beside the program.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "oleaut32.dll",
               "advapi32.dll", "comctl32.dll", "comdlg32.dll", "shlwapi.dll", "msvcrt.dll", "dsound.dll",
               "dinput8.dll", "winmm.dll", "uuid.dll", "version.dll"}


class Deliverables(unittest.TestCase):
    def test_engine_is_a_self_contained_32_bit_gui_program(self):
        machine, subsystem, imports = pe_header(DELIVERABLE_BIN / "velk.exe")
        self.assertEqual(machine, 0x14C)       # i386
        self.assertEqual(subsystem, 2)         # Windows GUI
        self.assertTrue(imports)
        foreign = [name for name in imports if name not in SYSTEM_DLLS and not name.startswith("api-ms-win-")]
        self.assertEqual(foreign, [])

    @unittest.skipUnless(can_run_32bit_wine(), "this kernel cannot run 32-bit Wine")
    def test_engine_runs_under_32_bit_wine(self):
        run = run_program("velk.exe", ["-bogus"], env={"VELK_BACKGROUND": "1"}, bin_dir=DELIVERABLE_BIN)
        self.assertEqual(run.code, 1)
        self.assertEqual(run.log_lines()[0], "Fehler: Unknown option -bogus")


if __name__ == "__main__":
    main()
