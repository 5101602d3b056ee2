# Fuzz targets of the race subsystem (included from CMakeLists.txt).
