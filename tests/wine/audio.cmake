# Whole-program tests of the audio subsystem (included from CMakeLists.txt).
