# Writers and demo data of the frontend subsystem (included from CMakeLists.txt).
