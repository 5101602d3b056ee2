# Writers and demo data of the race subsystem (included from CMakeLists.txt).

# The route networks of the demo game's race tracks 1001 and 1002, and the city of 1002.
target_sources(velk_gamegen PRIVATE demo_tracks.cpp)

# Seeds for the race rules' fuzzer (fuzz/corpus/route-rules/).
add_executable(velk-race-fuzz-seeds race_fuzz_seeds.cpp)
target_link_libraries(velk-race-fuzz-seeds PRIVATE velk_gamegen)
velk_warnings(velk-race-fuzz-seeds)

# The road network writer and the demo city's roads for the traffic.
target_sources(velk_gamegen PRIVATE road_network_writer.cpp demo_roads.cpp)

# Seeds for the road network's fuzzer (fuzz/corpus/road-network/).
add_executable(velk-road-fuzz-seeds road_fuzz_seeds.cpp)
target_link_libraries(velk-road-fuzz-seeds PRIVATE velk_gamegen)
velk_warnings(velk-road-fuzz-seeds)

# A written game's track bundle with a road network that fails its checks, for
# the traffic's whole-program tests.
add_executable(velk-broken-roads broken_roads.cpp)
target_link_libraries(velk-broken-roads PRIVATE velk_gamegen velk_world)
velk_warnings(velk-broken-roads)
