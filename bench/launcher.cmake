# Benchmarks of the launcher's tools (included from CMakeLists.txt).

# The PNG screenshot's deflate against zlib level 6 on a launcher screenshot.
target_sources(velk-bench PRIVATE launcher_bench.cpp)
target_link_libraries(velk-bench PRIVATE velk_dialog_tools)
target_compile_definitions(velk-bench PRIVATE VELK_LAUNCHER_BENCH_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
