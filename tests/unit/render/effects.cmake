# The race's effects frame: blur amounts, target sizes and the statistics line.
velk_test(velk-effects-tests SOURCES render/effects_frame_test.cpp LIBS velk_effects_frame)
