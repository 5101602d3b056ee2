# Demo data of the menu's road scene (included from CMakeLists.txt).

# The sky and road segment models of the front-end archive and Road_Segment.bin.
target_sources(velk_gamegen PRIVATE demo_menu_scene.cpp)
