"""The mode "movie" of velk.exe on the demo game's movies: exact colours of a
flat movie in the picture, a picture that changes its size, the intro movies
in their order, and broken movies passed over."""
import re
import struct
import unittest
from pathlib import Path

from winetest import WORK, Bitmap, demo_game, main, run_engine, windows_path

# The flat test movie's colour (Y 120, Cb 80, Cr 170) as the player converts it.
FLAT = (188, 106, 24)
GREY = (130, 130, 130)
CLOSING = re.compile(r"Film: (\d+) von (\d+) Bildern, \d+\.\d s, Dekodieren und Wandeln im Mittel \d+\.\d\d ms je Bild$")


def movies(game, *args):
    return run_engine(["-data", windows_path(game), "-res", "640x480", "-fixed-dt", "0.05", "-background", *args])


def corners_and_centre(bmp):
    return {bmp.pixel(x, y) for x, y in [(0, 0), (639, 0), (0, 479), (639, 479), (320, 240), (100, 400)]}


def game_with_movies(name, files):
    """The demo game with its Movies folder replaced by `files` (name -> bytes)."""
    demo = demo_game()
    game = WORK / name
    game.mkdir(parents=True, exist_ok=True)
    for entry in demo.iterdir():
        if entry.name != "Movies" and not (game / entry.name).exists():
            (game / entry.name).symlink_to(entry)
    (game / "Movies").mkdir(exist_ok=True)
    for file, data in files.items():
        (game / "Movies" / file).write_bytes(data)
    return game


def film_lines(run):
    return [line for line in run.log_lines() if line.startswith("Film")]


class MovieMode(unittest.TestCase):
    def test_flat_movie_fills_the_picture_with_its_exact_colour(self):
        run = movies(demo_game(), "-movie", "test_flat", "-shot", "shot.bmp", "-shot-at", "0.5")
        self.assertEqual(run.code, 0, run.log)
        lines = run.log_lines()
        path = windows_path(demo_game()) + "\\Movies\\test_flat.mad"
        self.assertIn("Modus movie", lines)
        self.assertIn(f"Film: {path}, 64 x 48, 10 Bilder, 1.0 s", lines)
        self.assertIn("Bild shot.bmp (Modus movie): gespeichert", lines)
        closing = [CLOSING.match(line) for line in lines if CLOSING.match(line)]
        self.assertEqual(len(closing), 1, run.log)
        self.assertEqual(closing[0].group(2), "10")
        self.assertGreaterEqual(int(closing[0].group(1)), 5)
        self.assertEqual(corners_and_centre(Bitmap(run.folder / "shot.bmp")), {FLAT})

    def test_a_later_picture_of_another_size_fills_the_picture(self):
        early = movies(demo_game(), "-movie", "test_size", "-shot", "shot.bmp", "-shot-at", "0.1")
        late = movies(demo_game(), "-movie", "test_size", "-shot", "shot.bmp", "-shot-at", "0.6")
        self.assertEqual(early.code, 0, early.log)
        self.assertEqual(late.code, 0, late.log)
        self.assertEqual(corners_and_centre(Bitmap(early.folder / "shot.bmp")), {GREY})
        self.assertEqual(corners_and_centre(Bitmap(late.folder / "shot.bmp")), {FLAT})
        self.assertFalse([line for line in late.log_lines() if line.startswith("Film: MAD")], late.log)

    def test_intro_plays_the_three_intro_movies_in_order(self):
        run = movies(demo_game(), "-intro", "-quit", "6.3")
        self.assertEqual(run.code, 0, run.log)
        folder = windows_path(demo_game()) + "\\Movies\\"
        lines = film_lines(run)
        opened = [line for line in lines if line.endswith(" s") and ".mad, " in line]
        self.assertEqual(opened, [f"Film: {folder}logo_eng.mad, 320 x 240, 60 Bilder, 2.0 s",
                                  f"Film: {folder}thx_logo.mad, 320 x 240, 60 Bilder, 2.0 s",
                                  f"Film: {folder}e3_title.mad, 320 x 240, 75 Bilder, 2.5 s"], run.log)
        closing = [CLOSING.match(line).groups() for line in lines if CLOSING.match(line)]
        self.assertEqual(closing[:2], [("60", "60"), ("60", "60")], run.log)
        self.assertEqual(len(closing), 3, run.log)
        self.assertFalse([line for line in lines if "übersprungen" in line or "Film: MAD" in line], run.log)

    def test_broken_movies_are_logged_and_the_next_one_plays(self):
        demo_movies = demo_game() / "Movies"
        sound_first = struct.pack("<4sII", b"SCDl", 31, 28) + bytes(19)
        game = game_with_movies("broken-game", {
            "logo_eng.mad": (demo_movies / "test_broken.mad").read_bytes(),
            "thx_logo.mad": sound_first,
            "e3_title.mad": (demo_movies / "test_flat.mad").read_bytes(),
        })
        run = movies(game, "-intro", "-shot", "shot.bmp", "-shot-at", "0.8")
        self.assertEqual(run.code, 0, run.log)
        folder = windows_path(game) + "\\Movies\\"
        lines = film_lines(run)
        self.assertIn("Film: MAD: ungültiger Code im Block", lines)
        self.assertIn(f"Film {folder}thx_logo.mad: Film: Tonblock vor dem Tonkopf", lines)
        self.assertIn(f"Film: {folder}e3_title.mad, 64 x 48, 10 Bilder, 1.0 s", lines)
        self.assertLess(lines.index("Film: MAD: ungültiger Code im Block"),
                        lines.index(f"Film: {folder}e3_title.mad, 64 x 48, 10 Bilder, 1.0 s"))
        self.assertEqual(corners_and_centre(Bitmap(run.folder / "shot.bmp")), {FLAT})


if __name__ == "__main__":
    main()
