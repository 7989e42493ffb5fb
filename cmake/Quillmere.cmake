# Shared build helpers.

list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(QM_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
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
endfunction()

# Every .qrc below resources/ is compiled into the given target.
function(qm_add_resources target)
    file(GLOB_RECURSE qrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.qrc)
    if(qrcs)
        target_sources(${target} PRIVATE ${qrcs})
    endif()
endfunction()

# A test executable made of every *_test.cpp below the given folders plus the shared
# test main, which gives each test process a temporary HOME and working directory.
function(qm_add_test_executable target)
    cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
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
    else()
        add_executable(${target} ${sources})
        target_link_libraries(${target} PRIVATE qm_test_support ${libs})
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
