# Writers and demo data of the frontend subsystem (included from CMakeLists.txt).

# FEng menu packages.
target_sources(velk_gamegen PRIVATE package_writer.cpp)

# The demo game's menu packages in FrontEnd\FrontB.lzc.
target_sources(velk_gamegen PRIVATE demo_packages.cpp)

# Seeds for the package fuzzer (fuzz/corpus/feng/).
add_executable(velk-frontend-fuzz-seeds frontend_fuzz_seeds.cpp)
target_link_libraries(velk-frontend-fuzz-seeds PRIVATE velk_gamegen)
velk_warnings(velk-frontend-fuzz-seeds)
