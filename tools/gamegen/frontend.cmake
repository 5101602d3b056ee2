# Writers and demo data of the frontend subsystem (included from CMakeLists.txt).

# FEng menu packages.
target_sources(velk_gamegen PRIVATE package_writer.cpp)
