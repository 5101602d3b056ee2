# Writers and demo data of the audio subsystem (included from CMakeLists.txt).

# The OLMEK-XA encoder, sample and stream bank writers, and the demo game's sounds.
target_sources(velk_gamegen PRIVATE xa_encoder.cpp sample_bank_writer.cpp stream_bank_writer.cpp)
# The encoder replays the decoder's single-precision steps; contracting them
# into fused multiply-adds would make it choose against other values.
set_source_files_properties(xa_encoder.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
target_sources(velk_gamegen PRIVATE demo_sounds.cpp)

# Seeds for the sample bank, stream bank and OLMEK-XA fuzzers (fuzz/corpus/<name>/).
add_executable(velk-audio-fuzz-seeds audio_fuzz_seeds.cpp)
target_link_libraries(velk-audio-fuzz-seeds PRIVATE velk_gamegen)
velk_warnings(velk-audio-fuzz-seeds)
