# Benchmarks of the race subsystem (included from CMakeLists.txt).

# Route queries with a tracker against whole searches on a 1000-segment route.
target_sources(velk-bench PRIVATE race_bench.cpp)
target_link_libraries(velk-bench PRIVATE velk_race_rules)

# A four-car race step on the demo city and one computer driver's decision,
# with four bare physics steps as their yardstick.
target_sources(velk-bench PRIVATE race_world_bench.cpp)
target_link_libraries(velk-bench PRIVATE velk_race velk_gamegen)

# The city traffic per driving car against one bare physics step, and a
# four-car race with traffic level 3.
target_sources(velk-bench PRIVATE traffic_bench.cpp)
target_link_libraries(velk-bench PRIVATE velk_traffic velk_race velk_gamegen)
