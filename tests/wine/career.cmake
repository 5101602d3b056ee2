# Whole-program tests of the career (included from CMakeLists.txt).
velk_wine_test(test_career.py)
velk_wine_test(test_full_career.py)
