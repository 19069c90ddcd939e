# tarvola_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose headers are included by their path from the source root.
function(tarvola_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${TARVOLA_SOURCE_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# tarvola_test(name LABEL label SOURCES ... LIBS ... [GUI])
# A GoogleTest binary whose cases are registered one by one with CTest. GUI tests get a
# QApplication; all run on the offscreen platform.
function(tarvola_test name)
    cmake_parse_arguments(ARG "GUI" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        set(main tarvola_testmain_gui)
    else()
        set(main tarvola_testmain)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main} tarvola_testsupport
                          GTest::gtest GTest::gmock)
    # One variable only: a list here would be split into separate properties. The test main
    # chooses the offscreen platform itself.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        PROPERTIES LABELS "${ARG_LABEL}"
                   ENVIRONMENT "TARVOLA_SOURCE_DIR=${TARVOLA_SOURCE_ROOT}"
                   # The canary check (tests/reliability) runs after every test.
                   FIXTURES_REQUIRED tarvola_artifacts)
endfunction()

# tarvola_bench(name SOURCES ... LIBS ...)
function(tarvola_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
endfunction()
