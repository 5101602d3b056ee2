# Unit tests of the input subsystem (included from tests/unit/CMakeLists.txt).
