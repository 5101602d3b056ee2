# Benchmarks of the movie subsystem (included from CMakeLists.txt).

# The MAD decoder on a 640 x 480 key frame and the colour conversion.
# libavcodec's MPEG-1 video decoder is only the yardstick, on an intra-only
# picture of the same size and bits per pixel, measured in the same run.
target_sources(velk-bench PRIVATE movie_bench.cpp)
target_link_libraries(velk-bench PRIVATE velk_mad velk_gamegen)
if(VELK_AVCODEC_FOUND)
    set_property(SOURCE movie_bench.cpp APPEND PROPERTY COMPILE_DEFINITIONS VELK_BENCH_LIBAVCODEC)
endif()
