# Whole-program tests of the frontend subsystem (included from CMakeLists.txt).
