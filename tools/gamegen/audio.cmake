# Writers and demo data of the audio subsystem (included from CMakeLists.txt).
