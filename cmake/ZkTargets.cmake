# zk_add_gtest(NAME SOURCES <files...> LIBS <targets...> [NO_LEAK_CHECK] [SERIAL])
#   A GoogleTest program registered with CTest. Tests run in the build folder of
#   the program; NO_LEAK_CHECK turns LeakSanitizer off for libraries (Qt, Mesa)
#   that keep process-lifetime allocations; SERIAL runs its tests alone, for
#   tests with time-outs or loopback ports that a loaded machine would upset.
function(zk_add_gtest name)
    cmake_parse_arguments(ARG "NO_LEAK_CHECK;SERIAL" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    if(ZK_SANITIZE)
        set(leaks 1)
        if(ARG_NO_LEAK_CHECK)
            set(leaks 0)
        endif()
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/SanitizerOptions.cpp)
        target_compile_definitions(${name} PRIVATE ZK_DETECT_LEAKS=${leaks})
    endif()
    set(serial FALSE)
    if(ARG_SERIAL)
        set(serial TRUE)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial})
endfunction()

# zk_add_benchmark(NAME SOURCES <files...> LIBS <targets...>)
function(zk_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# zk_add_fuzzer(NAME SOURCES <files...> LIBS <targets...>): a libFuzzer target, built into
#   <build>/fuzzers/NAME by the target `fuzzers` and run with scripts/fuzz NAME SECONDS
#   on the seeds in seeds/NAME beside it.
function(zk_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
    if(NOT TARGET fuzzers)
        add_custom_target(fuzzers)
    endif()
    add_dependencies(fuzzers ${name})
endfunction()
