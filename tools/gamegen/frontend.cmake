# Writers and demo data of the frontend subsystem (included from CMakeLists.txt).

# FEng menu packages.
target_sources(velk_gamegen PRIVATE package_writer.cpp)

# The demo game's menu packages in FrontEnd\FrontB.lzc.
target_sources(velk_gamegen PRIVATE demo_packages.cpp)
