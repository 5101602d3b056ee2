# Fuzz targets of the frontend subsystem (included from CMakeLists.txt).
