# Default sanitizer options of the test programs (cmake/SanitizerOptions.cpp),
# compiled once for the programs with leak detection and once for those without;
# the programs with leak detection check for leaks once their tests have run
# (cmake/LeakCheckAfterTests.cpp).
if(ZK_SANITIZE)
    add_library(zk_sanitizer_options OBJECT ${CMAKE_CURRENT_LIST_DIR}/SanitizerOptions.cpp
                                            ${CMAKE_CURRENT_LIST_DIR}/LeakCheckAfterTests.cpp)
    target_compile_definitions(zk_sanitizer_options PRIVATE ZK_DETECT_LEAKS=1)
    target_link_libraries(zk_sanitizer_options PRIVATE GTest::gtest)
    add_library(zk_sanitizer_options_no_leak_check OBJECT ${CMAKE_CURRENT_LIST_DIR}/SanitizerOptions.cpp)
    target_compile_definitions(zk_sanitizer_options_no_leak_check PRIVATE ZK_DETECT_LEAKS=0)
endif()

# The test programs share one precompiled header of GoogleTest, the standard
# library and cpprestsdk's JSON and tasks, which most test files parse (about a
# third of their compile time). Its owner has the compile flags of the test code;
# extra definitions of a program are allowed, other flags must match.
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without it. Test code carries no
# debug information: failures name their file and line themselves, and sanitizer
# reports still name the test's functions and the libraries' lines.
add_library(zk_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/TestPch.cpp)
target_link_libraries(zk_test_pch PRIVATE zk_testing GTest::gtest GTest::gmock)
set(ZK_TEST_CODE_OPTIONS -O0 -g0 -fPIC)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without a time stamp in it the header can come from ccache.
    list(APPEND ZK_TEST_CODE_OPTIONS "SHELL:-Xclang -fno-pch-timestamp")
endif()
target_compile_options(zk_test_pch PRIVATE ${ZK_TEST_CODE_OPTIONS})
target_precompile_headers(zk_test_pch PRIVATE
    <gtest/gtest.h>
    <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstdlib> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <set> <sstream> <string> <thread> <vector>
    <cpprest/json.h> <pplx/pplxtasks.h>)

# zk_compile_as_test_code(TARGET): the target's own code is compiled as the
#   test code is (ZK_TEST_CODE_OPTIONS, the shared precompiled header, batches).
function(zk_compile_as_test_code target)
    target_compile_options(${target} PRIVATE ${ZK_TEST_CODE_OPTIONS})
    target_precompile_headers(${target} REUSE_FROM zk_test_pch)
    zk_unity_batches(${target})
endfunction()

# zk_unoptimised_in_sanitized_tree(): in a sanitized tree, the code of the
#   calling folder and the folders below it is compiled without optimisation.
#   For the Qt side, whose code mostly calls Qt and the core libraries: it takes
#   about 40% off its compile time, and its tests spend their time in those.
macro(zk_unoptimised_in_sanitized_tree)
    if(ZK_SANITIZE)
        add_compile_options(-O0)
    endif()
endmacro()

# zk_unity_batches(TARGET): under ZK_UNITY_BUILD the target's sources are
#   compiled in batches of ZK_UNITY_BATCH_SIZE files, so that each batch parses
#   the heavy headers (cpprestsdk, boost, Qt, GDAL, the engine, GoogleTest) once;
#   file-local names therefore have to be unique within a module or test program.
function(zk_unity_batches target)
    if(ZK_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZK_UNITY_BATCH_SIZE})
    endif()
endfunction()

# zk_add_gtest(NAME SOURCES <files...> LIBS <targets...> [NO_LEAK_CHECK] [SERIAL] [LONG] [SUITES <suites...>])
#   A GoogleTest program, linked with the test support of testing/ and
#   registered with CTest as one test, so that its cases share one process
#   start (under the sanitizers start-up costs more than most cases). Tests
#   run in the build folder of the program; NO_LEAK_CHECK turns LeakSanitizer
#   off for libraries (Qt, Mesa) that keep process-lifetime allocations; SERIAL
#   registers every case on its own and runs it alone, for tests with time-outs
#   or loopback ports that a loaded machine would upset. The test code itself is
#   compiled without optimisation (it mostly calls the libraries, which keep
#   the build type's), which halves its compile time, and with the shared
#   precompiled header (position independent like library code, as Qt asks
#   of its users, so that one header serves every program), in batches
#   (zk_unity_batches). LONG marks a program that runs for minutes: CTest
#   starts it before the others, so that it does not run on alone at the end.
function(zk_add_gtest name)
    cmake_parse_arguments(ARG "NO_LEAK_CHECK;SERIAL;LONG" "" "SOURCES;LIBS;SUITES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} zk_testing GTest::gtest GTest::gtest_main GTest::gmock)
    zk_compile_as_test_code(${name})
    if(ZK_SANITIZE)
        if(ARG_NO_LEAK_CHECK)
            target_link_libraries(${name} PRIVATE zk_sanitizer_options_no_leak_check)
        else()
            target_link_libraries(${name} PRIVATE zk_sanitizer_options)
        endif()
    endif()
    if(ARG_SERIAL)
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            # Listing the cases of a sanitized program takes seconds on a loaded machine.
            DISCOVERY_TIMEOUT 60
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
    elseif(ARG_SUITES)
        # Suites that leave process-wide state behind (an engine view, a QML
        # engine) run each in a process of its own.
        foreach(suite IN LISTS ARG_SUITES)
            add_test(NAME ${name}.${suite} COMMAND ${name} --gtest_filter=${suite}.*
                     WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
            set_tests_properties(${name}.${suite} PROPERTIES TIMEOUT 600)
        endforeach()
    else()
        add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${name} PROPERTIES TIMEOUT 600)
        if(ARG_LONG)
            set_tests_properties(${name} PROPERTIES COST 1000)
        endif()
    endif()
endfunction()

# zk_add_benchmark(NAME SOURCES <files...> LIBS <targets...>)
#   In a sanitized tree the benchmarks are only built, so that they keep
#   compiling; their timings mean nothing there, so their own code is compiled
#   like test code: without optimisation, with the test programs' precompiled
#   header, in batches. Measure in a Release tree.
function(zk_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    if(ZK_SANITIZE)
        zk_compile_as_test_code(${name})
    endif()
endfunction()

# zk_add_fuzzer(NAME SOURCES <files...> LIBS <targets...>): a libFuzzer target, built into
#   <build>/fuzzers/NAME by the target `fuzzers` and run with scripts/fuzz NAME SECONDS
#   on the seeds in seeds/NAME beside it.
#   The target's own code only feeds the libraries, which keep their
#   optimisation, so it is compiled without; it keeps the coverage
#   instrumentation (and so cannot share the tests' precompiled header), as the
#   inline code of headers it instantiates may be the copy that gets linked.
function(zk_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_compile_options(${name} PRIVATE ${ZK_TEST_CODE_OPTIONS} -fsanitize=fuzzer-no-link)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
    if(NOT TARGET fuzzers)
        add_custom_target(fuzzers)
    endif()
    add_dependencies(fuzzers ${name})
endfunction()

# zk_module(TARGET): registers a library as the module of its folder for the
#   include check (scripts/check-layers). Every file under the folder, tests and
#   folders of other modules aside, may include only its own module and the
#   modules the target links. Under ZK_FUZZ and ZK_FUZZ_COVERAGE the module's
#   code gets libFuzzer's coverage instrumentation, so that the tests and the
#   fuzz targets link the same libraries. Its sources are compiled in batches
#   (zk_unity_batches).
function(zk_module target)
    set_property(GLOBAL APPEND PROPERTY ZK_MODULES ${target})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        return()
    endif()
    if(ZK_FUZZ AND ZK_FUZZ_COVERAGE)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
    zk_unity_batches(${target})
endfunction()

# zk_write_module_map(FILE): writes one line per registered module, in the
#   form "target<TAB>folder<TAB>linked;..." with the linked libraries the
#   target uses itself and, after a "|", those it passes on to its users.
function(zk_write_module_map file)
    get_property(modules GLOBAL PROPERTY ZK_MODULES)
    set(text "")
    foreach(target IN LISTS modules)
        get_target_property(dir ${target} SOURCE_DIR)
        file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${dir})
        get_target_property(linked ${target} LINK_LIBRARIES)
        get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
        foreach(list linked passed)
            if(NOT ${list})
                set(${list} "")
            endif()
        endforeach()
        string(APPEND text "${target}\t${dir}\t${linked}|${passed}\n")
    endforeach()
    file(WRITE ${file} "${text}")
endfunction()
