# Unit tests of the race subsystem (included from tests/unit/CMakeLists.txt).

# Race rules on small hand-built tracks, and the demo game's race tracks.
velk_test(velk-race-rules-tests
    SOURCES race/route_test.cpp race/race_test.cpp race/demo_tracks_test.cpp race/drift_scorer_test.cpp
    LIBS velk_race_rules velk_gamegen)

# The simulated race: computer drivers, their aids, the race world on the demo city.
velk_test(velk-race-tests
    SOURCES race/driver_aids_test.cpp race/computer_driver_test.cpp race/race_world_test.cpp
            race/race_session_rules_test.cpp race/drag_controller_test.cpp race/avoidance_test.cpp
            race/avoidance_world_test.cpp race/race_line_test.cpp
    LIBS velk_race velk_gamegen velk_car_data velk_app)

# The road network reader and the city traffic on the demo city's roads.
velk_test(velk-traffic-tests
    SOURCES world/road_network_test.cpp race/traffic_test.cpp race/traffic_setup_test.cpp
    LIBS velk_traffic velk_race velk_gamegen velk_car_data)

# The in-race display: time templates, groups and texts from scripted race states.
velk_test(velk-race-display-tests SOURCES race/race_display_test.cpp
    LIBS velk_race_display velk_package_player velk_gamegen)

# A career stage as a race description and grid, the finish order as stage results.
velk_test(velk-race-career-tests SOURCES race/race_career_test.cpp LIBS velk_race_career)

# The race's sound input record from the race world and its events.
velk_test(velk-race-sounds-tests SOURCES race/race_sounds_test.cpp LIBS velk_race_sounds velk_gamegen velk_car_data)
