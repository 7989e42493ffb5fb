# Included by ctest (TEST_INCLUDE_FILES) for a test executable whose suites each run in one
# process: lists the executable's tests and adds one ctest test "Suite.*" per suite.
# Expects QM_SUITE_EXE, QM_SUITE_DIR, QM_SUITE_TIMEOUT and QM_SUITE_ENVIRONMENT
# (a ;-list of NAME=set:VALUE modifications, may be empty). A suite whose name matches
# QM_SUITE_SPLIT (a regular expression, may be empty) gets one ctest test "Suite.Test" per
# test instead, each with QM_TEST_TIMEOUT, unless QM_SUITE_JOIN_SPLIT is set: then it runs
# as one process like the others, with the longer QM_SPLIT_SUITE_TIMEOUT.
if(NOT EXISTS "${QM_SUITE_EXE}")
    add_test("${QM_SUITE_EXE}_NOT_BUILT" "${QM_SUITE_EXE}_NOT_BUILT")
    return()
endif()
execute_process(COMMAND "${QM_SUITE_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${QM_SUITE_DIR}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE listed TIMEOUT 60)
if(NOT listed EQUAL 0)
    add_test("${QM_SUITE_EXE}_LISTING_FAILED" "${QM_SUITE_EXE}" --gtest_list_tests)
    return()
endif()

function(qm_add_listed_test name timeout)
    add_test("${name}" "${QM_SUITE_EXE}" "--gtest_filter=${name}")
    set_tests_properties("${name}" PROPERTIES
        WORKING_DIRECTORY "${QM_SUITE_DIR}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        TIMEOUT ${timeout})
    if(ARGN)
        set_tests_properties("${name}" PROPERTIES LABELS "${ARGN}")
    endif()
    if(QM_SUITE_ENVIRONMENT)
        set_tests_properties("${name}" PROPERTIES ENVIRONMENT_MODIFICATION "${QM_SUITE_ENVIRONMENT}")
    endif()
endfunction()

# The other suites run in groups of QM_SUITE_GROUP_SIZE, one process a group, named after
# their first suite and how many follow it ("First.*+11"): under the sanitizers a process's
# start and leak scan cost more than most suites' tests. The suites that run kernels on the
# machine's OpenCL driver keep a process each (tools/test gives those alone a second try).
set(group "")
set(group_tests 0)
function(qm_flush_group)
    list(LENGTH group count)
    if(count EQUAL 0)
        return()
    endif()
    list(GET group 0 first)
    set(name "${first}.*")
    if(count GREATER 1)
        math(EXPR more "${count} - 1")
        set(name "${first}.*+${more}")
    endif()
    list(TRANSFORM group APPEND ".*")
    string(REPLACE ";" ":" filter "${group}")
    add_test("${name}" "${QM_SUITE_EXE}" "--gtest_filter=${filter}")
    set_tests_properties("${name}" PROPERTIES
        WORKING_DIRECTORY "${QM_SUITE_DIR}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        TIMEOUT ${QM_SUITE_TIMEOUT})
    if(QM_SUITE_ENVIRONMENT)
        set_tests_properties("${name}" PROPERTIES ENVIRONMENT_MODIFICATION "${QM_SUITE_ENVIRONMENT}")
    endif()
    set(group "" PARENT_SCOPE)
endfunction()

string(REPLACE "\n" ";" lines "${listing}")
set(split_suite "")
set(joined "")
foreach(line IN LISTS lines)
    # Suite lines start in the first column ("Suite." or "Prefix/Suite.  # TypeParam = ...");
    # their tests follow indented ("  Test" or "  Test/0  # GetParam() = ...").
    if(line MATCHES "^([^ #][^ ]*)\\.")
        set(suite "${CMAKE_MATCH_1}")
        if(QM_SUITE_SPLIT AND suite MATCHES "${QM_SUITE_SPLIT}" AND QM_SUITE_JOIN_SPLIT)
            set(split_suite "")
            qm_add_listed_test("${suite}.*" ${QM_SPLIT_SUITE_TIMEOUT})
            list(APPEND joined "${suite}")
            set(joined_count_${suite} 0)
        elseif(QM_SUITE_SPLIT AND suite MATCHES "${QM_SUITE_SPLIT}")
            set(split_suite "${suite}")
        elseif(suite MATCHES "^(OpenCL|[A-Za-z]*Kernel)[A-Za-z]*$" OR NOT QM_SUITE_GROUP_SIZE GREATER 1)
            set(split_suite "")
            qm_add_listed_test("${suite}.*" ${QM_SUITE_TIMEOUT})
        else()
            set(split_suite "")
            list(APPEND group "${suite}")
            list(LENGTH group count)
            if(count GREATER_EQUAL QM_SUITE_GROUP_SIZE)
                qm_flush_group()
            endif()
        endif()
    elseif(split_suite AND line MATCHES "^  ([^ #]+)")
        qm_add_listed_test("${split_suite}.${CMAKE_MATCH_1}" ${QM_TEST_TIMEOUT})
    elseif(line MATCHES "^  [^ #]" AND DEFINED joined_count_${suite})
        math(EXPR joined_count_${suite} "${joined_count_${suite}} + 1")
    endif()
endforeach()
qm_flush_group()
# A joined suite's tests each build the main window: the longest are started first, so
# that none of them is left running alone at the end of a cold run.
foreach(suite IN LISTS joined)
    math(EXPR cost "${joined_count_${suite}} * 100")
    set_tests_properties("${suite}.*" PROPERTIES COST ${cost})
endforeach()
