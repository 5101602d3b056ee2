# Unit tests of the race subsystem (included from tests/unit/CMakeLists.txt).

# The simulated race: computer drivers, their aids, the race world on the demo city.
velk_test(velk-race-tests
    SOURCES race/driver_aids_test.cpp race/computer_driver_test.cpp race/race_world_test.cpp
    LIBS velk_race velk_gamegen velk_car_data)
