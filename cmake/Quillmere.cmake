# Shared build helpers.

list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# Floating point as the source writes it, so that results are the same bit for bit on
# every instruction-set level the pixel loops are compiled for and on the OpenCL devices:
# no fused multiply-adds. Nothing reads the exception flags or errno after arithmetic, so
# neither is kept: trap semantics would keep the compiler from turning branchy clamps
# into vector selects, and errno would keep a square root a library call. Neither option
# changes a computed value.
add_compile_options(-ffp-contract=off -fno-trapping-math -fno-math-errno)

# Paths of the source tree in __FILE__ (test failure messages) and in debug information are
# written relative to its root: the objects of two clones at other paths are then the same,
# and the compiler cache serves one from the other's work.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)

# The default build (the one tools/run and tools/test make) is optimised as the release is,
# without debug information: full debug information more than doubled the compile time of
# every file and is seldom read; configure with -DCMAKE_BUILD_TYPE=Debug for a debugging
# session.
if(QM_SANITIZE AND QM_TSAN)
    message(FATAL_ERROR "QM_SANITIZE and QM_TSAN cannot be combined: the runtimes exclude each other")
endif()
if(NOT QM_SANITIZE AND NOT QM_TSAN)
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g0 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g0 -DNDEBUG")
endif()

# lld links the large test executables in a fraction of the time of the default linker.
find_program(QM_LLD ld.lld)
if(QM_LLD)
    add_link_options(-fuse-ld=lld)
endif()

if(QM_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    # Without the dynamic-type check of every member access through a polymorphic pointer:
    # it took a quarter of the instrumented build's compile time, and the faults it points
    # at (an object used as another type, most often after it was freed) the address
    # sanitizer sees as well.
    add_compile_options(-fno-sanitize=vptr)
    # Instrumented code at -O1 with line tables only: what the sanitizers' reports need
    # (file and line of every frame), at less than half the compile time of -O2 with full
    # debug information, which dominated the sanitizer run on small machines.
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
        set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
        set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    endif()
    add_link_options(-fsanitize=address,undefined)
    # What every test of the sanitizer build runs with (and hands on to the processes it
    # starts):
    # - tests that ask for impossible sizes get a null pointer, as without the sanitizer,
    #   instead of an abort;
    # - no bookkeeping of dynamic TLS blocks: this runtime guesses their bounds from a
    #   header it assumes glibc wrote, and with the driver's threads alive at exit the
    #   leak check now and then reads a wrong guess and crashes. The blocks stay covered
    #   without it: the leak check reaches them through each thread's static TLS;
    # - freed memory waits in a quarantine of 16 MB instead of 256 MB before it is handed
    #   out again: still far more than a test frees between a free and a late use, and the
    #   widget tests, which allocate and free all the time, ran a third faster;
    # - new blocks are not filled with a pattern, and an allocation's stack is kept to ten
    #   frames: the window tests allocate millions of small blocks, and neither the fill
    #   (the address checks do not look at it) nor deeper stacks found anything more;
    # - leaks inside the OpenCL driver's own libraries are not ours to mend
    #   (tests/sanitizers/lsan.supp says which).
    set(QM_SANITIZER_TEST_ENVIRONMENT
        "ASAN_OPTIONS=set:allocator_may_return_null=1:intercept_tls_get_addr=0:quarantine_size_mb=16:thread_local_quarantine_size_kb=64:max_malloc_fill_size=0:malloc_context_size=10"
        "LSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizers/lsan.supp")
endif()

if(QM_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    # -O1 with line tables, for the reason given above for the other sanitizers.
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
        set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
        set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    endif()
    add_link_options(-fsanitize=thread)
    # What every test of the ThreadSanitizer build runs with: a report fails the test
    # (exit code 66) instead of passing unseen in its output, and races inside the
    # system's uninstrumented libraries (the OpenCL driver, Qt, FreeImage) are not ours
    # to mend (tests/sanitizers/tsan.supp says which).
    set(QM_SANITIZER_TEST_ENVIRONMENT
        "TSAN_OPTIONS=set:exitcode=66:halt_on_error=0:allocator_may_return_null=1:second_deadlock_stack=1:die_after_fork=0:suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizers/tsan.supp")
endif()

# One static library per area, made of every source below its folder. New files are
# picked up on the next build (CONFIGURE_DEPENDS), so adding an operator touches no
# build file.
function(qm_add_area_library target dir)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    foreach(ex ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${ex})
    endforeach()
    if(NOT sources)
        set(stub ${CMAKE_BINARY_DIR}/stubs/${target}_empty.cpp)
        file(WRITE ${stub} "// ${target} has no sources yet\n")
        set(sources ${stub})
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir})
    qm_unity_batches(${target})
endfunction()

# Sources of a target compiled together, sixteen to a unit: the Qt and library headers are
# read once a batch instead of once a file, which was most of every file's compile time.
# A file-internal helper must therefore have a name unique to its file.
function(qm_unity_batches target)
    if(QM_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
endfunction()

# A target's unity batches start from a precompiled header of cmake/precompiled/: parsing
# the Qt headers again in every batch was a third of the widget code's compile time.
function(qm_precompiled_headers target header)
    if(QM_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/precompiled/${header})
    endif()
endfunction()

# Every .qrc below resources/ is compiled into the given target. The texture pictures are
# megabytes of samples: rcc's two-pass mode writes them straight into the object file, where
# the usual mode hands the compiler a C++ array of every byte (half a minute a build).
# Compressing them took rcc as long again, for pictures read once at start.
function(qm_add_resources target)
    file(GLOB_RECURSE qrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.qrc)
    foreach(qrc ${qrcs})
        if(qrc MATCHES "/resources/textures/")
            qt_add_big_resources(objects ${qrc} OPTIONS --no-compress)
            target_sources(${target} PRIVATE ${objects})
        else()
            target_sources(${target} PRIVATE ${qrc})
        endif()
    endforeach()
endfunction()

# A test executable made of every *_test.cpp below the given folders plus the shared
# test main, which gives each test process a temporary HOME and working directory.
# ctest runs each test in a process of its own, or with SUITES each suite; SPLIT (a
# regular expression of suite names) keeps those suites' tests in a process each.
function(qm_add_test_executable target)
    cmake_parse_arguments(ARG "SUITES" "SPLIT" "DIRS;LIBS" ${ARGN})
    set(sources)
    foreach(dir ${ARG_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*_test.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        return()
    endif()
    set(libs ${ARG_LIBS})
    if("GUI" IN_LIST libs)
        # Widget tests get the main that builds a QApplication.
        list(REMOVE_ITEM libs GUI)
        add_executable(${target} ${sources} $<TARGET_OBJECTS:qm_test_main_gui>)
        target_link_libraries(${target} PRIVATE qm_test_support_nomain Qt6::Widgets ${libs})
    elseif("PROGRAM" IN_LIST libs)
        # Session tests get the main that builds the program's own application object.
        list(REMOVE_ITEM libs PROGRAM)
        add_executable(${target} ${sources} $<TARGET_OBJECTS:qm_test_main_program>)
        target_link_libraries(${target} PRIVATE qm_test_support_nomain Qt6::Widgets ${libs})
    else()
        add_executable(${target} ${sources})
        target_link_libraries(${target} PRIVATE qm_test_support ${libs})
    endif()
    qm_unity_batches(${target})
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" AND NOT QM_SANITIZE AND NOT QM_TSAN)
        # The tests' own code at -O1, as in the sanitizer builds: it checks and compares,
        # while the code under test keeps the program's -O2. Optimising the test files took
        # a third of their compile time for no measurable gain in the run.
        target_compile_options(${target} PRIVATE -O1)
    endif()
    if(QM_SANITIZE)
        # A position-dependent executable has its addresses fixed at link time: the
        # sanitizers' tables of the program's code no longer cost a million relocations at
        # the start of each of the thousand test processes. (The code stays position-
        # independent, so Qt's functions are still reached through the GOT as Qt needs.)
        target_link_options(${target} PRIVATE -no-pie)
    endif()
    # A test's own limit; the thread checker runs the window tests several times slower
    # than the other builds, and its whole-suite run is not part of CI.
    set(test_timeout 300)
    if(QM_TSAN)
        set(test_timeout 900)
    endif()
    if(ARG_SUITES)
        # Every suite in one process, and a dozen suites to a process: these tests compute
        # on small images and share no state a test could leave behind, so a process each
        # (and, in the sanitizer build, its start and its leak scan at exit, most of such a
        # test's time) bought nothing.
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
        # The suites that build the main window for every test run as one process each
        # too: a process per test would pay the program's first window (and under the
        # sanitizers their start and the leak scan at exit) again for every test, and a
        # window after the first finds the catalogue and textures already read. Each test
        # still gets folders of its own (the test main). The thread sanitizer's runs keep a
        # process per test.
        set(join_split ON)
        if(QM_TSAN)
            set(join_split OFF)
        endif()
        string(CONCAT content
            "set(QM_SUITE_EXE \"$<TARGET_FILE:${target}>\")\n"
            "set(QM_SUITE_DIR \"${CMAKE_CURRENT_BINARY_DIR}\")\n"
            "set(QM_SUITE_TIMEOUT 900)\n"
            "set(QM_SUITE_GROUP_SIZE 12)\n"
            "set(QM_SUITE_SPLIT \"${ARG_SPLIT}\")\n"
            "set(QM_SUITE_JOIN_SPLIT ${join_split})\n"
            "set(QM_SPLIT_SUITE_TIMEOUT 1800)\n"
            "set(QM_TEST_TIMEOUT ${test_timeout})\n"
            "set(QM_SUITE_ENVIRONMENT \"${QM_SANITIZER_TEST_ENVIRONMENT}\")\n"
            "include(\"${CMAKE_SOURCE_DIR}/cmake/SuiteTests.cmake\")\n")
        file(GENERATE OUTPUT ${script} CONTENT "${content}")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
        return()
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${test_timeout})
    if(QM_SANITIZE OR QM_TSAN)
        # The tests are only known when ctest lists them, and the discovery passes each
        # property value on as single words, so a list of variables cannot go through it:
        # a script included after the discovery's own gives every listed test the
        # sanitizer settings.
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_sanitizer_environment.cmake)
        file(WRITE ${script}
            "foreach(test IN LISTS ${target}_TESTS)\n"
            "    set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT_MODIFICATION \"${QM_SANITIZER_TEST_ENVIRONMENT}\")\n"
            "endforeach()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
    endif()
endfunction()
