# Unit tests of the movie subsystem (included from tests/unit/CMakeLists.txt).

# The MAD decoder against hand-made streams and the generator's encoder.
velk_test(velk-movie-tests SOURCES movie/mad_decoder_test.cpp LIBS velk_mad velk_gamegen)
