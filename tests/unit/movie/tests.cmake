# Unit tests of the movie subsystem (included from tests/unit/CMakeLists.txt).

# The MAD decoder against hand-made streams and the generator's encoder; the
# movie file's index, its sound track and the pacing of its pictures.
velk_test(velk-movie-tests
    SOURCES movie/mad_decoder_test.cpp movie/movie_file_test.cpp movie/movie_player_test.cpp
            movie/movie_sequence_test.cpp movie/mad_output_test.cpp
    LIBS velk_movie_playback velk_mad velk_gamegen)
