# Benchmarks of the frontend subsystem (included from CMakeLists.txt).

# One frame of a package player: 1,000 objects in chains ten deep against a flat package.
target_sources(velk-bench PRIVATE package_player_bench.cpp)
target_link_libraries(velk-bench PRIVATE velk_package_player velk_gamegen)
