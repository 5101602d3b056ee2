# Writers and demo data of the movie subsystem (included from CMakeLists.txt).

# The MAD frame encoder.
target_sources(velk_gamegen PRIVATE mad_encoder.cpp)

# Movie files and the demo game's movies; the builder follows the decoder's
# reference picture by decoding what it wrote.
target_sources(velk_gamegen PRIVATE demo_movies.cpp)
target_link_libraries(velk_gamegen PUBLIC velk_mad)
# The encoder's motion search and transforms are most of the demo game's
# writing time; optimised even in debug trees, the game is written in seconds.
set_source_files_properties(mad_encoder.cpp demo_movies.cpp PROPERTIES COMPILE_OPTIONS -O2)

# Seeds for the MAD decoder and movie index fuzzers (fuzz/corpus/<name>/).
add_executable(velk-movie-fuzz-seeds movie_fuzz_seeds.cpp)
target_link_libraries(velk-movie-fuzz-seeds PRIVATE velk_gamegen)
velk_warnings(velk-movie-fuzz-seeds)
