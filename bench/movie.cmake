# Benchmarks of the movie subsystem (included from CMakeLists.txt).
