# Fuzz targets of the career subsystem (included from CMakeLists.txt).
