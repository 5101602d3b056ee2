# The demo game's career.
target_sources(velk_gamegen PRIVATE demo_career.cpp)
