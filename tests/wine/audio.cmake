# Whole-program tests of the audio subsystem (included from CMakeLists.txt).

# The mixer on DirectSound, recorded at the ALSA device under Wine.
velk_probe(velk-audio-probe programs/audio_probe.cpp LIBS velk_audio_win32)
velk_wine_test(test_audio.py)

# The menu's music and the race's car sounds in runs that are not background runs.
velk_wine_test(test_game_sound.py)

# Both record what reaches the device in real time: a late mixing thread on a
# busy machine plays stale buffer contents, so they run with no other test.
set_tests_properties(wine.test_audio wine.test_game_sound PROPERTIES RUN_SERIAL TRUE)
