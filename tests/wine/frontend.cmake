# Whole-program tests of the frontend subsystem (included from CMakeLists.txt).

velk_wine_test(test_menu.py)
velk_wine_test(test_menu_scene.py)
velk_wine_test(test_results.py)
