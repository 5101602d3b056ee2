# Demo data of the front-end screens (included from CMakeLists.txt).

# The packages of the car customising, career menu, map and briefing screens.
target_sources(velk_gamegen PRIVATE demo_screens.cpp)

# The packages of the results, statistics and post-race menu screens.
target_sources(velk_gamegen PRIVATE demo_results.cpp)
