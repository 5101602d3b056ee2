# Fuzz targets of the frontend subsystem (included from CMakeLists.txt).

# Menu packages read and played; seeds from velk-frontend-fuzz-seeds.
velk_fuzzer(feng SOURCES feng_fuzzer.cpp LIBS velk_package_player velk_feng)
