# Unit tests of the career subsystem (included from tests/unit/CMakeLists.txt).
velk_test(velk-career-tests
    SOURCES career/save_text_test.cpp career/progression_test.cpp career/profile_store_test.cpp
            career/career_test.cpp career/automatic_career_test.cpp
    LIBS velk_career velk_gamegen)
