"""Running the Windows programs under Wine for whole-program tests.

Every run gets a fresh folder with its own copy of the program, because the
engine writes velk.log and velk.ini beside itself.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from dataclasses import dataclass
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("VELK_SOURCE_DIR", Path(__file__).resolve().parents[2]))
TEST_BIN = Path(os.environ.get("VELK_TEST_BIN", SOURCE_DIR / "build/win64/bin"))
NATIVE_BIN = Path(os.environ.get("VELK_NATIVE_BIN") or SOURCE_DIR / "build/native/bin")
DELIVERABLE_BIN = Path(os.environ.get("VELK_DELIVERABLE_BIN") or SOURCE_DIR / "build/win32/bin")
# Each test file works in a folder of its own, emptied when it starts, so test
# files running side by side never share or delete each other's files.
WORK = Path(os.environ.get("VELK_TEST_WORK", SOURCE_DIR / "build/wine-work")) / Path(sys.argv[0]).stem
shutil.rmtree(WORK, ignore_errors=True)
WINE_RUN = SOURCE_DIR / "scripts/wine-run"
# Where scripts/wine-run keeps its prefixes.
WINE_STATE = Path(os.environ.get("VELK_WINE_STATE") or SOURCE_DIR / "build/wine")


def windows_path(path):
    """The path as a Windows program under Wine sees it (drive Z: is the host root)."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


@dataclass
class Run:
    code: int
    folder: Path
    stdout: str

    @property
    def log(self):
        return (self.folder / "velk.log").read_text(encoding="utf-8")

    def log_lines(self):
        return self.log.splitlines()


def demo_game():
    """The generated demo game, made once per test process."""
    target = WORK / "demo-game"
    if not getattr(demo_game, "made", False):
        shutil.rmtree(target, ignore_errors=True)
        subprocess.run([str(NATIVE_BIN / "velk-gamegen"), str(target)], check=True, stdout=subprocess.DEVNULL)
        demo_game.made = True
    return target


def run_program(exe, args, env=None, files=None, timeout=300, bin_dir=None):
    """Copies `exe` into a fresh folder, adds `files` (name -> bytes or text) and runs it."""
    WORK.mkdir(parents=True, exist_ok=True)
    folder = Path(tempfile.mkdtemp(prefix=Path(exe).stem + "-", dir=WORK))
    shutil.copy2(Path(bin_dir or TEST_BIN) / exe, folder / exe)
    for name, content in (files or {}).items():
        data = content.encode("utf-8") if isinstance(content, str) else content
        (folder / name).write_bytes(data)
    environment = dict(os.environ)
    environment.pop("VELK_BACKGROUND", None)
    environment.update(env or {})
    # Output goes to a file, not a pipe: Wine's system processes started by the
    # first program in a prefix outlive it and would hold a pipe open for good.
    with tempfile.TemporaryFile() as output:
        result = subprocess.run([str(WINE_RUN), str(folder / exe), *args], env=environment, cwd=folder,
                                stdout=output, stderr=subprocess.STDOUT, timeout=timeout)
        output.seek(0)
        return Run(result.returncode, folder, output.read().decode("utf-8", "replace"))


def run_engine(args, **kwargs):
    return run_program("velk.exe", args, **kwargs)


def pe_header(path):
    """(machine, subsystem, imported DLL names) of a PE file."""
    data = Path(path).read_bytes()
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[offset:offset + 4] == b"PE\0\0"
    machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, offset + 4)
    optional = offset + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    subsystem = struct.unpack_from("<H", data, optional + 68)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    import_rva = struct.unpack_from("<I", data, directories + 8)[0]
    section_table = optional + optional_size
    spans = []
    for i in range(sections):
        entry = section_table + 40 * i
        virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, entry + 8)
        spans.append((virtual_address, max(virtual_size, raw_size), raw_pointer))

    def file_offset(rva):
        for address, size, pointer in spans:
            if address <= rva < address + size:
                return pointer + rva - address
        raise ValueError("rva outside sections")

    names = []
    if import_rva:
        entry = file_offset(import_rva)
        while True:
            name_rva = struct.unpack_from("<I", data, entry + 12)[0]
            if name_rva == 0:
                break
            start = file_offset(name_rva)
            names.append(data[start:data.index(b"\0", start)].decode("ascii").lower())
            entry += 20
    return machine, subsystem, names


def block_means(grid, size=8):
    """Means of size x size blocks of a grid of (r, g, b) pixels (rows of columns)."""
    out = []
    for by in range(0, len(grid) - size + 1, size):
        for bx in range(0, len(grid[0]) - size + 1, size):
            block = [grid[y][x] for y in range(by, by + size) for x in range(bx, bx + size)]
            out.append([sum(p[c] for p in block) / len(block) for c in range(3)])
    return out


def can_run_32bit_programs():
    """Whether scripts/wine-run can run a 32-bit program here: natively, or with
    the 32-bit loader under qemu-i386 where the kernel refuses 32-bit code."""
    if not hasattr(can_run_32bit_programs, "mode"):
        can_run_32bit_programs.mode = subprocess.run(
            ["bash", "-c", 'source "$1" && wine32_mode', "-", str(SOURCE_DIR / "scripts/lib.sh")],
            stdout=subprocess.PIPE, text=True).stdout.strip()
    return can_run_32bit_programs.mode in ("native", "emulated")


def main():
    """unittest's main, with exit code 77 (ctest's skip) when every test was skipped."""
    program = unittest.main(exit=False, verbosity=2)
    result = program.result
    if not result.wasSuccessful():
        raise SystemExit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        raise SystemExit(77)
    raise SystemExit(0)


class Bitmap:
    """A 24-bit BMP as the engine writes it, read back for pixel checks."""

    def __init__(self, path):
        data = Path(path).read_bytes()
        if data[:2] != b"BM":
            raise ValueError(f"{path} is no BMP")
        size, _, _, offset = struct.unpack_from("<IHHI", data, 2)
        header, self.width, self.height, planes, bits = struct.unpack_from("<IiiHH", data, 14)
        if (size, offset, header, planes, bits) != (len(data), 54, 40, 1, 24) or self.height <= 0:
            raise ValueError(f"{path}: unexpected BMP header")
        if any(data[30:54]):
            raise ValueError(f"{path}: fields after the bit count must be zero")
        self.row_bytes = (self.width * 3 + 3) & ~3
        if len(data) != 54 + self.row_bytes * self.height:
            raise ValueError(f"{path}: wrong size")
        self.data = data

    def pixel(self, x, y):
        """(r, g, b) at x, y counted from the top left."""
        row = self.height - 1 - y
        at = 54 + row * self.row_bytes + 3 * x
        b, g, r = self.data[at:at + 3]
        return r, g, b
