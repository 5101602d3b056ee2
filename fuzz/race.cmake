# Fuzz targets of the race subsystem (included from CMakeLists.txt).

# The race rules over arbitrary route networks, markers, zones and cars; seeds from velk-race-fuzz-seeds.
velk_fuzzer(route-rules SOURCES route_rules_fuzzer.cpp LIBS velk_race_rules)

# The road network of a track bundle; seeds from velk-road-fuzz-seeds.
velk_fuzzer(road-network SOURCES road_network_fuzzer.cpp LIBS velk_world)
