# Unit tests of the audio subsystem (included from tests/unit/CMakeLists.txt).
