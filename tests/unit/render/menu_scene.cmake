# The menu's road scene: camera shots and their blend, the road's motion and
# the loading of its models and textures (included from CMakeLists.txt).
velk_test(velk-menu-scene-tests SOURCES render/menu_scene_test.cpp LIBS velk_menu_scene velk_gamegen)
