# Benchmarks of the audio subsystem (included from CMakeLists.txt).

# OLMEK-XA decoding and mixing. libavcodec's IMA ADPCM decoder is only the
# yardstick for the decoder, measured in the same run; nothing else links it.
target_sources(velk-bench PRIVATE audio_bench.cpp)
target_link_libraries(velk-bench PRIVATE velk_audio velk_gamegen)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
    pkg_check_modules(VELK_AVCODEC IMPORTED_TARGET libavcodec libavutil)
endif()
if(VELK_AVCODEC_FOUND)
    target_link_libraries(velk-bench PRIVATE PkgConfig::VELK_AVCODEC)
    set_source_files_properties(audio_bench.cpp PROPERTIES COMPILE_DEFINITIONS VELK_BENCH_LIBAVCODEC)
endif()
