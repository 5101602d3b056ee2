# Fuzz targets of the movie subsystem (included from CMakeLists.txt).

# The MAD decoder over runs of frame chunks, and the movie file's index with
# its sound track and pictures; seeds from velk-movie-fuzz-seeds.
velk_fuzzer(mad-decoder SOURCES mad_decoder_fuzzer.cpp LIBS velk_mad)
velk_fuzzer(movie-index SOURCES movie_index_fuzzer.cpp LIBS velk_mad velk_audio velk_data)
