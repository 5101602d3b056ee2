# Whole-program tests of the movie subsystem (included from CMakeLists.txt).

# velk.exe playing the demo game's movies: colours, sizes, the intro and broken movies.
velk_wine_test(test_movie.py)
