# Unit tests of the movie subsystem (included from tests/unit/CMakeLists.txt).
