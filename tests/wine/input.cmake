# Whole-program tests of the input subsystem (included from CMakeLists.txt).
