# Unit tests of the frontend subsystem (included from tests/unit/CMakeLists.txt).

velk_test(velk-frontend-tests
    SOURCES frontend/feng_package_test.cpp frontend/package_player_test.cpp frontend/package_draw_test.cpp
            frontend/demo_packages_test.cpp frontend/menu_test.cpp
    LIBS velk_menu velk_package_player velk_feng velk_gamegen)

velk_test(velk-front-end-tests SOURCES frontend/front_end_test.cpp
    LIBS velk_front_end velk_gamegen)

# The race's own screens (the pause menu, the screens after a race) and the
# race time texts they share with the log.
velk_test(velk-results-screens-tests
    SOURCES frontend/results_screens_test.cpp frontend/pause_menu_test.cpp race/time_text_test.cpp
            race/race_outcome_test.cpp
    LIBS velk_results_screens velk_race_results velk_gamegen)
