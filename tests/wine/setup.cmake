# Whole-program tests of trevok-setup (included from CMakeLists.txt): installs
# and removals under a test root, with a helper that reads the shortcuts back
# and holds a file locked.
velk_probe(velk-setup-probe programs/setup_probe.cpp LIBS velk_common ole32 uuid)
add_dependencies(velk-setup-probe trevok-setup)
velk_wine_test(test_setup.py)
