# Unit tests of the input subsystem (included from tests/unit/CMakeLists.txt).
velk_test(velk-input-tests
    SOURCES input/input_sources_test.cpp input/input_actions_test.cpp
    LIBS velk_input)
