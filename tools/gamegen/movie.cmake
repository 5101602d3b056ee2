# Writers and demo data of the movie subsystem (included from CMakeLists.txt).
