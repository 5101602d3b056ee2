# Unit tests of the frontend subsystem (included from tests/unit/CMakeLists.txt).

velk_test(velk-frontend-tests SOURCES frontend/feng_package_test.cpp LIBS velk_feng velk_gamegen)
