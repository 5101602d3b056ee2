# Unit tests of the career subsystem (included from tests/unit/CMakeLists.txt).
