# The Qt, standard-library and GoogleTest headers that most units include are parsed once per
# build into a precompiled header, instead of once per unit. A precompiled header serves only units
# compiled with the same flags, and the libraries' position-independent code differs from the
# programs': so one for the libraries and one for the test programs, each made by a target of its
# own that the others reuse it from.
option(TARVOLA_PCH "Precompile the headers that most units include" ON)
# ccache caches a unit that uses a precompiled header only when told to trust it; no unit here
# uses __DATE__ or __TIME__.
if(TARVOLA_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache"
   AND NOT CMAKE_CXX_COMPILER_LAUNCHER MATCHES "CCACHE_SLOPPINESS")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
set(TARVOLA_PCH_HEADERS
    <QByteArray> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QString> <QStringList> <QVariant>
    <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional> <string> <vector>)
set(TARVOLA_PCH_TEST_HEADERS ${TARVOLA_PCH_HEADERS} <QTemporaryDir> <gtest/gtest.h>)

# tarvola_reuse_pch(target library|test)
function(tarvola_reuse_pch target kind)
    if(NOT TARVOLA_PCH)
        return()
    endif()
    set(donor tarvola_pch_${kind})
    if(NOT TARGET ${donor})
        set(unit ${CMAKE_BINARY_DIR}/${donor}.cpp)
        if(kind STREQUAL "library")
            file(CONFIGURE OUTPUT ${unit} CONTENT "")
            add_library(${donor} OBJECT ${unit})
            target_link_libraries(${donor} PRIVATE Qt6::Core)
            target_precompile_headers(${donor} PRIVATE ${TARVOLA_PCH_HEADERS})
        else()
            file(CONFIGURE OUTPUT ${unit} CONTENT "int main() { return 0; }\n")
            add_executable(${donor} EXCLUDE_FROM_ALL ${unit})
            target_link_libraries(${donor} PRIVATE Qt6::Core GTest::gtest)
            target_precompile_headers(${donor} PRIVATE ${TARVOLA_PCH_TEST_HEADERS})
        endif()
        set_target_properties(${donor} PROPERTIES AUTOMOC OFF)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

# tarvola_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose headers are included by their path from the source root.
function(tarvola_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${TARVOLA_SOURCE_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    # The precompiled header is Qt's, and its flags are those of a library that links Qt.
    if("${ARG_PUBLIC_LIBS};${ARG_PRIVATE_LIBS}" MATCHES "Qt6::")
        tarvola_reuse_pch(${name} library)
    endif()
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
    tarvola_reuse_pch(${name} test)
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
