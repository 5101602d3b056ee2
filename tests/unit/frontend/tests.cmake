# Unit tests of the frontend subsystem (included from tests/unit/CMakeLists.txt).
