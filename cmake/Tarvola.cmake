# The Qt, standard-library and GoogleTest headers that most units include are parsed once per
# build into a precompiled header, instead of once per unit: with clang that takes a widgets unit
# from about 3.5 to 1.7 processor seconds. GCC's precompiled header of the same headers is 200 MB,
# and loading it costs each unit nearly what it saves, so it is made for clang only. A precompiled
# header serves only units compiled with the same code-generation flags; the libraries' and the
# test programs' are the same (Qt asks for position-independent code everywhere), so one donor
# target makes it for the libraries and one, with GoogleTest's headers added, for the tests.
option(TARVOLA_PCH "Precompile the headers that most units include (clang)" ON)
# ccache caches a unit that uses a precompiled header only when told to trust it; no unit here
# uses __DATE__ or __TIME__.
if(TARVOLA_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache"
   AND NOT CMAKE_CXX_COMPILER_LAUNCHER MATCHES "CCACHE_SLOPPINESS")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros
        ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
set(TARVOLA_PCH_HEADERS
    <QApplication> <QByteArray> <QCheckBox> <QComboBox> <QCoreApplication> <QDateTime> <QDialog>
    <QDir> <QFile> <QFileInfo> <QImage> <QLabel> <QLineEdit> <QList> <QObject> <QPainter>
    <QPushButton> <QString> <QStringList> <QTimer> <QVariant> <QWidget>
    <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional> <string> <vector>)
set(TARVOLA_PCH_TEST_HEADERS ${TARVOLA_PCH_HEADERS} <QTemporaryDir> <gtest/gtest.h>)

# A test program's own code is compiled without optimisation: optimising it took about half of
# the sanitizer build's processor time (a test unit took 4.2 s at -O2 and 1.2 s at -O0), for code
# that runs once per case. The libraries it tests keep the build's optimisation, so the tests
# check the code as it ships. A hot loop in a test goes through plain references, not smart
# pointers, as nothing is inlined.
set(TARVOLA_TEST_CODE_OPTIONS -O0)

# tarvola_reuse_pch(target library|test)
function(tarvola_reuse_pch target kind)
    if(NOT TARVOLA_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        return()
    endif()
    set(donor tarvola_pch_${kind})
    if(NOT TARGET ${donor})
        set(unit ${CMAKE_BINARY_DIR}/${donor}.cpp)
        if(kind STREQUAL "library")
            file(CONFIGURE OUTPUT ${unit} CONTENT "")
            add_library(${donor} OBJECT ${unit})
            target_link_libraries(${donor} PRIVATE Qt6::Widgets)
            target_precompile_headers(${donor} PRIVATE ${TARVOLA_PCH_HEADERS})
            target_compile_options(${donor} PRIVATE ${TARVOLA_COVERAGE_OPTIONS})
        else()
            file(CONFIGURE OUTPUT ${unit} CONTENT "int main() { return 0; }\n")
            add_executable(${donor} EXCLUDE_FROM_ALL ${unit})
            target_link_libraries(${donor} PRIVATE Qt6::Widgets GTest::gtest)
            target_precompile_headers(${donor} PRIVATE ${TARVOLA_PCH_TEST_HEADERS})
            target_compile_options(${donor} PRIVATE ${TARVOLA_TEST_CODE_OPTIONS})
        endif()
        set_target_properties(${donor} PROPERTIES AUTOMOC OFF)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

# tarvola_library(name SOURCES ... [OWN_UNIT ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose headers are included by their path from the source root. Sources named
# OWN_UNIT keep a unit of their own (top CMakeLists.txt).
function(tarvola_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;OWN_UNIT;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES} ${ARG_OWN_UNIT})
    if(ARG_OWN_UNIT)
        set_source_files_properties(${ARG_OWN_UNIT} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    target_include_directories(${name} PUBLIC ${TARVOLA_SOURCE_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    # In the sanitizer build: libFuzzer's coverage, for the fuzz program (top CMakeLists.txt).
    target_compile_options(${name} PRIVATE ${TARVOLA_COVERAGE_OPTIONS})
    # The precompiled header is Qt's, and its flags are those of a library that links Qt.
    if("${ARG_PUBLIC_LIBS};${ARG_PRIVATE_LIBS}" MATCHES "Qt6::")
        tarvola_reuse_pch(${name} library)
    endif()
endfunction()

set(TARVOLA_TEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestGroups.cmake)

# tarvola_test(name LABEL label SOURCES ... LIBS ... [GUI] [CASE_BY_CASE] [COST seconds])
# A GoogleTest binary whose cases CTest runs in groups of one suite (cmake/TestGroups.cmake), or
# with CASE_BY_CASE one by one, for a program whose cases each take a minute or more. GUI tests
# get a QApplication; all run on the offscreen platform. COST is about how long the program's
# longest test takes: CTest starts the costliest first, so that on a machine of two cores the
# long ones do not start last and end the run alone.
function(tarvola_test name)
    cmake_parse_arguments(ARG "GUI;CASE_BY_CASE" "LABEL;COST" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_COST)
        set(ARG_COST 0)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        set(main tarvola_testmain_gui)
    else()
        set(main tarvola_testmain)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main} tarvola_testsupport
                          GTest::gtest GTest::gmock)
    target_compile_options(${name} PRIVATE ${TARVOLA_TEST_CODE_OPTIONS})
    tarvola_reuse_pch(${name} test)
    # The test main chooses the offscreen platform itself.
    set(environment "TARVOLA_SOURCE_DIR=${TARVOLA_SOURCE_ROOT}")
    if(ARG_CASE_BY_CASE)
        # One variable only: a list here would be split into separate properties.
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            NO_PRETTY_VALUES
            PROPERTIES LABELS "${ARG_LABEL}"
                       ENVIRONMENT "${environment}"
                       COST ${ARG_COST}
                       # The canary check (tests/reliability) runs after every test.
                       FIXTURES_REQUIRED tarvola_artifacts)
        # A program whose cases all went missing registers none and would pass unseen.
        set(check_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_no_cases.cmake)
        file(GENERATE OUTPUT ${check_file} CONTENT
"list(LENGTH ${name}_TESTS cases)
if(cases EQUAL 0)
    add_test([==[${name}.no_cases]==]
        /bin/sh -c [==[echo '$<TARGET_FILE:${name}> lists no case'; exit 1]==])
endif()
")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${check_file})
        return()
    endif()
    # Listed again when CTest starts and the program (or this file, which the configure writes
    # anew only when it changes, or the script that lists) is newer than its list, as above.
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_groups.cmake)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_groups_include.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"if(NOT EXISTS [==[${list_file}]==] OR
   [==[$<TARGET_FILE:${name}>]==] IS_NEWER_THAN [==[${list_file}]==] OR
   [==[${include_file}]==] IS_NEWER_THAN [==[${list_file}]==] OR
   [==[${TARVOLA_TEST_GROUPS_SCRIPT}]==] IS_NEWER_THAN [==[${list_file}]==])
    execute_process(COMMAND [==[${CMAKE_COMMAND}]==]
        [==[-DPROGRAM=$<TARGET_FILE:${name}>]==] [==[-DCTEST_FILE=${list_file}]==]
        [==[-DLABEL=${ARG_LABEL}]==] [==[-DENVIRONMENT=${environment}]==] -DCOST=${ARG_COST}
        [==[-DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}]==]
        -P [==[${TARVOLA_TEST_GROUPS_SCRIPT}]==]
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR [==[The cases of ${name} could not be listed]==])
    endif()
endif()
include([==[${list_file}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# tarvola_bench(name SOURCES ... LIBS ...)
function(tarvola_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tarvola_bench_main)
endfunction()
