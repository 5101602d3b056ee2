# Fuzz targets of the audio subsystem (included from CMakeLists.txt).

# Sample banks, stream banks and the OLMEK-XA decoder; seeds from velk-audio-fuzz-seeds.
velk_fuzzer(sample-bank SOURCES sample_bank_fuzzer.cpp LIBS velk_audio)
velk_fuzzer(stream-bank SOURCES stream_bank_fuzzer.cpp LIBS velk_audio)
velk_fuzzer(xa-decode SOURCES xa_decode_fuzzer.cpp LIBS velk_audio)
