# Fuzz targets of the audio subsystem (included from CMakeLists.txt).
