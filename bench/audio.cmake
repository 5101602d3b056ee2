# Benchmarks of the audio subsystem (included from CMakeLists.txt).
