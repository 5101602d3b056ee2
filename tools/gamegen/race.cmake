# Writers and demo data of the race subsystem (included from CMakeLists.txt).

# The route networks of the demo game's race tracks 1001 and 1002, and the city of 1002.
target_sources(velk_gamegen PRIVATE demo_tracks.cpp)
