"""Sound under Wine: the mixer on DirectSound, recorded where it reaches ALSA.

Each run gets an ALSA configuration (through XDG_CONFIG_HOME, read after the
private ~/.asoundrc of wine-run) whose default device is a file plug-in over
the null device, so Wine's final mix lands in a WAV file of the run's folder.
The null device runs faster than real time: durations are counted in samples,
never in seconds of the clock.
"""
import math
import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from winetest import TEST_BIN, WINE_RUN, WINE_STATE, WORK, demo_game, main, run_engine, run_program, windows_path

ALSA_CAPTURE = """pcm.!default {
    type file
    slave.pcm "null"
    file "%s"
    format "wav"
}
"""


def capture_env(folder):
    config = folder / "alsa-config"
    (config / "alsa").mkdir(parents=True, exist_ok=True)
    (config / "alsa" / "asoundrc").write_text(ALSA_CAPTURE % (folder / "capture.wav"))
    return {"XDG_CONFIG_HOME": str(config)}


class Recording:
    """The stereo frames of the captured WAV file (the plug-in leaves its size
    fields open, so the data runs to the end of the file)."""

    def __init__(self, path):
        data = path.read_bytes()
        assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", "no WAV file"
        fmt = data.index(b"fmt ") + 8
        tag, self.channels, self.rate, _, _, bits = struct.unpack_from("<HHIIHH", data, fmt)
        start = data.index(b"data") + 8
        body = data[start:]
        # Wine mixes in 32-bit float; 16-bit integer PCM is read as well.
        if bits == 32:
            count = len(body) // 4
            values = struct.unpack("<%df" % count, body[:count * 4])
        else:
            assert bits == 16, f"format {tag} with {bits} bits"
            count = len(body) // 2
            values = [v / 32768.0 for v in struct.unpack("<%dh" % count, body[:count * 2])]
        self.left = values[0::self.channels]
        self.right = values[1::self.channels] if self.channels > 1 else self.left

    def sounding(self, threshold=0.02):
        """First and last frame louder than `threshold`."""
        loud = [i for i, v in enumerate(self.left) if abs(v) > threshold]
        return (loud[0], loud[-1]) if loud else (None, None)

    def gaps(self, first, last, threshold, shortest):
        """(start, frames) of each run of at least `shortest` frames between
        `first` and `last` that stays at or below `threshold`."""
        found, start = [], None
        for i in range(first, last + 1):
            if abs(self.left[i]) <= threshold:
                start = i if start is None else start
            else:
                if start is not None and i - start >= shortest:
                    found.append((start, i - start))
                start = None
        return found


def run_live(name, args, ready, linger=1.0, files=None, timeout=240):
    """Runs velk.exe as a player would (not a background run, so it has sound),
    copied under a name of its own into a fresh folder with the ALSA capture,
    until a log line satisfies `ready`; after `linger` more seconds it is
    closed by that name. Returns the exit code, the log lines and the folder."""
    WORK.mkdir(parents=True, exist_ok=True)
    folder = Path(tempfile.mkdtemp(prefix="velk-live-", dir=WORK))
    exe = name + ".exe"
    shutil.copy2(TEST_BIN / "velk.exe", folder / exe)
    for relative, text in (files or {}).items():
        (folder / relative).write_text(text)
    environment = dict(os.environ)
    environment.pop("VELK_BACKGROUND", None)
    environment.update(capture_env(folder))
    engine = subprocess.Popen([str(WINE_RUN), str(folder / exe), *args], env=environment, cwd=folder,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    log = folder / "velk.log"
    try:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and engine.poll() is None:
            if log.exists() and any(ready(line) for line in
                                    log.read_text(encoding="utf-8", errors="replace").splitlines()):
                break
            time.sleep(0.5)
        time.sleep(linger)
        taskkill = WINE_STATE / "prefix64/drive_c/windows/system32/taskkill.exe"
        subprocess.run([str(WINE_RUN), str(taskkill), "/IM", exe], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
        code = engine.wait(timeout=120)
    finally:
        if engine.poll() is None:
            engine.kill()
            engine.wait()
    return code, log.read_text(encoding="utf-8").splitlines(), folder


def probe(tone, level, seconds, with_game=False):
    WORK.mkdir(parents=True, exist_ok=True)
    args = ["-tone", str(tone), "-level", str(level), "-seconds", str(seconds)]
    if with_game:
        args += ["-data", windows_path(demo_game())]
    # The capture goes to a folder of its own, named before the run.
    capture = Path(tempfile.mkdtemp(prefix="capture-", dir=WORK))
    run = run_program("velk-audio-probe.exe", args, env=capture_env(capture))
    return run, Recording(capture / "capture.wav")


class MixerOnDirectSound(unittest.TestCase):
    def check_tone(self, tone, level, seconds, with_game):
        run, recording = probe(tone, level, seconds, with_game)
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        self.assertIn("Ton: DirectSound 44100 Hz 16 Bit Stereo, Puffer 500 ms, Vorlauf 100 ms", lines)
        self.assertIn("Ton: Probe %d Hz, %d Frames genommen" % (tone, round(seconds * 44100)), lines)
        first, last = recording.sounding(level / 5)
        self.assertIsNotNone(first, "no sound reached the device")
        # The null device runs ahead of real time and takes Wine's mix in
        # bursts; when it overtakes the mixing thread it plays the silence the
        # feeder keeps behind the play cursor. Such a gap delays the rest of the
        # tone without taking any of it away, so the tone is measured without
        # its gaps (a millisecond of silence is far longer than the quiet part
        # of a period around a zero crossing).
        gaps = recording.gaps(first, last, level / 5, recording.rate // 1000)
        quiet = {i for start, frames in gaps for i in range(start, start + frames)}
        loud = [i for i in range(first, last + 1) if i not in quiet]
        span = [recording.left[i] for i in loud]
        self.assertLess(len(quiet), len(loud) // 4, gaps)
        # The whole tone and nothing else: its length at the device's rate.
        self.assertAlmostEqual(len(loud) / recording.rate, seconds, delta=0.01, msg=gaps)
        # Frequency from the zero crossings.
        crossings = sum(1 for a, b in zip(span, span[1:]) if (a < 0) != (b < 0))
        self.assertAlmostEqual(crossings / 2 / (len(span) / recording.rate), tone, delta=tone * 0.01)
        # Level: a sine of amplitude `level` on both sides, gains all 1.
        peak = max(abs(v) for v in span)
        rms = math.sqrt(sum(v * v for v in span) / len(span))
        self.assertAlmostEqual(peak, level, delta=level * 0.03)
        self.assertAlmostEqual(rms, level / math.sqrt(2), delta=level * 0.03)
        right = [recording.right[i] for i in loud]
        self.assertLess(max(abs(a - b) for a, b in zip(span, right)), 0.002)
        # Silence around it.
        self.assertLess(max((abs(v) for v in recording.left[:first]), default=0.0), level / 5)
        self.assertLess(max((abs(v) for v in recording.left[last + 1:]), default=0.0), level / 5)
        return lines

    def test_tone_reaches_the_device_at_its_frequency_and_level(self):
        self.check_tone(1000, 0.5, 1.5, False)

    def test_another_tone_and_the_demo_game_sounds(self):
        lines = self.check_tone(440, 0.25, 1.0, True)
        # The first song plays from the mapped music bank through its stream
        # decoder (2 s at 11025 Hz); a front-end sample from its bank.
        self.assertIn("Ton: Lied aus Strom 20, 22050 Frames genommen", lines)
        self.assertIn("Ton: Menüklang 1, 2866 Frames genommen", lines)


class EngineSound(unittest.TestCase):
    def setUp(self):
        if not (TEST_BIN / "velk.exe").exists():
            self.skipTest("velk.exe not built")

    def test_a_normal_run_opens_directsound_and_ends_cleanly_when_closed(self):
        # Not a background run: no -quit, -shot or -turbo. The program gets a
        # name of its own, so closing it by name touches no other test's engine.
        code, lines, folder = run_live("velk-sound-live", ["-data", windows_path(demo_game()), "-mode", "car",
                                                           "-res", "640x480"], lambda line: "Modus car" in line)
        self.assertEqual(code, 0, lines)
        self.assertIn("Ton: DirectSound 44100 Hz 16 Bit Stereo, Puffer 500 ms, Vorlauf 100 ms", lines)
        self.assertNotIn("Ton: abgeschaltet (-mute)", lines)
        self.assertFalse([line for line in lines if line.startswith("Ton aus") or "Mischfaden" in line], lines)
        # Shut down through the mixer's join: the end of the run is logged.
        self.assertIn("velk: beendet", lines)
        # No voice plays in this mode: the device received silence, and some of it.
        recording = Recording(folder / "capture.wav")
        self.assertGreater(len(recording.left), recording.rate // 10)
        self.assertLess(max(abs(v) for v in recording.left), 0.001)

    def test_background_and_mute_runs_are_silent(self):
        for extra in (["-quit", "0.2"], ["-mute", "-quit", "0.2"]):
            run = run_engine(["-data", windows_path(demo_game()), "-mode", "car", "-res", "640x480",
                              "-fixed-dt", "0.1", *extra])
            self.assertEqual(run.code, 0, run.log)
            lines = run.log_lines()
            self.assertIn("Ton: abgeschaltet (-mute)", lines)
            self.assertFalse([line for line in lines if line.startswith("Ton: DirectSound")], run.log)


if __name__ == "__main__":
    main()
