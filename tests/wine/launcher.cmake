# Whole-program tests of trevok-launcher (included from CMakeLists.txt): the
# launcher under Wine with its unattended switches, and a stand-in engine that
# records how the launcher started it.
velk_probe(velk-engine-stand-in programs/engine_stand_in.cpp LIBS velk_common)
add_dependencies(velk-engine-stand-in trevok-launcher)
# Types into the launcher's fields and presses its buttons from outside.
velk_probe(velk-dialog-driver programs/dialog_driver.cpp LIBS velk_launcher_core)
velk_wine_test(test_launcher.py)
