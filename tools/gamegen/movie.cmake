# Writers and demo data of the movie subsystem (included from CMakeLists.txt).

# The MAD frame encoder.
target_sources(velk_gamegen PRIVATE mad_encoder.cpp)
