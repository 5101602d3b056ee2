# Writers and demo data of the race subsystem (included from CMakeLists.txt).
