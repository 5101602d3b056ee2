# One place for the flags every target gets, so a parser's test links the
# parser alone and still builds exactly as the program does.

if(VELK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    # Windows headers: no min/max macros, no rarely used parts, Unicode APIs.
    add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE _WIN32_WINNT=0x0601)
    # Each program must run alone, without the compiler's DLLs beside it.
    add_link_options(-static -static-libgcc -static-libstdc++)
endif()

function(velk_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # German texts are UTF-8 in the sources and in the log.
        target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=UTF-8)
    endif()
endfunction()

# velk_library(name SOURCES ... [LIBS ...])
function(velk_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    velk_warnings(${name})
endfunction()

# velk_test(name SOURCES ... LIBS ...): a GoogleTest program whose tests are
# registered one by one with ctest.
function(velk_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    velk_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES LABELS unit)
endfunction()

# The dialog programs' shared manifest in the current build folder, naming the
# architecture of this build.
function(velk_dialog_manifest)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(TREVOK_MANIFEST_ARCH amd64)
    else()
        set(TREVOK_MANIFEST_ARCH x86)
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/common/resources/trevok.manifest.in ${CMAKE_CURRENT_BINARY_DIR}/trevok.manifest
                   @ONLY)
endfunction()
