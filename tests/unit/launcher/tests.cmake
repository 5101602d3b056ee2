# Unit tests of the launcher's portable parts and of the tools it shares with
# the setup program (included from tests/unit/CMakeLists.txt). zlib decodes the
# PNG screenshots independently of the encoder.
find_package(ZLIB REQUIRED)
velk_test(velk-launcher-tests
    SOURCES launcher/png_writer_test.cpp launcher/game_folder_check_test.cpp launcher/engine_command_test.cpp
            launcher/launcher_switches_test.cpp launcher/launcher_config_test.cpp
    LIBS velk_launcher_core velk_gamegen ZLIB::ZLIB)
