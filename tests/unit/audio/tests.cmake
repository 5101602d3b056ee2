# Unit tests of the audio subsystem (included from tests/unit/CMakeLists.txt).
velk_test(velk-audio-tests
    SOURCES audio/pt_header_test.cpp audio/xa_codec_test.cpp audio/sample_bank_test.cpp audio/stream_bank_test.cpp
            audio/mixer_test.cpp audio/output_feeder_test.cpp audio/demo_sounds_test.cpp
            audio/car_sounds_test.cpp audio/sound_board_test.cpp audio/music_player_test.cpp
            audio/audio_hooks_test.cpp
    LIBS velk_audio velk_gamegen)

# The mixing thread and the audio system on a fake device: the tests the tsan
# preset runs under ThreadSanitizer, so they link nothing but the audio code.
velk_test(velk-audio-thread-tests SOURCES audio/mixer_thread_test.cpp audio/audio_system_test.cpp LIBS velk_audio)
