# The demo game's race displays and track maps in Global\INGAMEB.BUN.
target_sources(velk_gamegen PRIVATE demo_race_display.cpp)
