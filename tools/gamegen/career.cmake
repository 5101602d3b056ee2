# The demo game's career and the writer of career save texts.
target_sources(velk_gamegen PRIVATE demo_career.cpp career_save_writer.cpp)

# Seeds for the save text and profile list fuzzers (fuzz/corpus/career-save/, profile-list/).
add_executable(velk-career-fuzz-seeds career_fuzz_seeds.cpp)
target_link_libraries(velk-career-fuzz-seeds PRIVATE velk_gamegen)
velk_warnings(velk-career-fuzz-seeds)
