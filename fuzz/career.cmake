# Fuzz targets of the career subsystem (included from CMakeLists.txt).

# The save text and the profile list; seeds from velk-career-fuzz-seeds.
velk_fuzzer(career-save SOURCES career_save_fuzzer.cpp LIBS velk_career)
velk_fuzzer(profile-list SOURCES profile_list_fuzzer.cpp LIBS velk_career)
