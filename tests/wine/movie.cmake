# Whole-program tests of the movie subsystem (included from CMakeLists.txt).
