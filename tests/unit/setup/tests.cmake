# Unit tests of the setup program's portable part (included from
# tests/unit/CMakeLists.txt).
velk_test(velk-setup-tests SOURCES setup/setup_core_test.cpp LIBS velk_setup_core)
