# Unit tests of the race subsystem (included from tests/unit/CMakeLists.txt).
