# Whole-program tests of the input subsystem (included from CMakeLists.txt).

# The race's driver input with the controller through DirectInput 8.
velk_probe(velk-input-probe programs/input_probe.cpp LIBS velk_input_win32)

# A stand-in dinput8.dll with scripted controllers. It lives in a folder of its
# own, so no program in bin picks it up; the tests copy it beside the probe and
# prefer it over Wine's with a DLL override.
add_library(dinput8-double SHARED programs/dinput8_double.cpp programs/dinput8_double.def)
set_target_properties(dinput8-double PROPERTIES
    OUTPUT_NAME dinput8 PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/input-double)
target_link_libraries(dinput8-double PRIVATE dxguid)
velk_warnings(dinput8-double)

velk_wine_test(test_input.py)
