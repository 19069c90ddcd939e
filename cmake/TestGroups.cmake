# Run by ctest before the tests (cmake -P): lists the cases of one GoogleTest program and
# registers them with CTest in groups, each group one process that runs up to ten cases of one
# suite. A test process costs about half a processor second before its first case under the
# sanitizers, more than most cases; per case that was a third of the run.
#     -D PROGRAM=<path> -D CTEST_FILE=<out> -D LABEL=<label> -D ENVIRONMENT=<VAR=value>
#     -D WORKING_DIRECTORY=<dir> -D COST=<seconds>
cmake_minimum_required(VERSION 3.25)
set(group_size 10)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}")
endif()

set(script "")
# add_group(<suite> <part> <parts> <case>...)
function(add_group suite part parts)
    get_filename_component(program "${PROGRAM}" NAME)
    if(parts EQUAL 1)
        set(name "${program}.${suite}")
        set(filter "${suite}.*")
    else()
        set(name "${program}.${suite} (${part}/${parts})")
        list(TRANSFORM ARGN PREPEND "${suite}.")
        list(JOIN ARGN ":" filter)
    endif()
    string(APPEND script
        "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
        " LABELS [==[${LABEL}]==] ENVIRONMENT [==[${ENVIRONMENT}]==] COST ${COST}"
        " FIXTURES_REQUIRED tarvola_artifacts)\n")
    set(script "${script}" PARENT_SCOPE)
endfunction()

# flush_suite(): the cases of the suite read so far, in groups of at most group_size.
macro(flush_suite)
    list(LENGTH cases count)
    if(count GREATER 0)
        math(EXPR parts "(${count} + ${group_size} - 1) / ${group_size}")
        set(part 0)
        while(part LESS parts)
            math(EXPR first "${part} * ${group_size}")
            list(SUBLIST cases ${first} ${group_size} some)
            math(EXPR part "${part} + 1")
            add_group("${suite}" ${part} ${parts} ${some})
        endwhile()
    endif()
    set(cases "")
endmacro()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(cases "")
foreach(line IN LISTS lines)
    if(line MATCHES "^  ([^ ]+)")
        # A case; a value-parameterized one is followed by "  # GetParam() = ...".
        set(case "${CMAKE_MATCH_1}")
        if(NOT case MATCHES "^DISABLED_")
            list(APPEND cases "${case}")
        endif()
    elseif(line MATCHES "^([^ #]+)\\.")
        flush_suite()
        set(suite "${CMAKE_MATCH_1}")
    endif()
endforeach()
flush_suite()
if(script STREQUAL "")
    # Registering nothing would let a program whose cases all went missing pass unseen.
    get_filename_component(program "${PROGRAM}" NAME)
    set(name "${program}.no_cases")
    string(APPEND script
        "add_test([==[${name}]==] /bin/sh -c [==[echo '${PROGRAM} lists no case'; exit 1]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${LABEL}]==])\n")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
