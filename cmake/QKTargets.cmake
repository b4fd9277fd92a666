# Compiles the target's files in batches of eight (QK_UNITY_BUILD): file-local names must differ between
# the target's files.
function(qk_unity_batches target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${QK_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# Each subsystem folder is one static library of its own sources; new files are picked up without editing
# the build. Further arguments are the libraries it builds on.
function(qk_add_library name dir)
    file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    if(NOT sources)
        # A subsystem that has no code yet still gives its dependants something to link.
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${ARGN})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    qk_unity_batches(${name})
    # Its headers are included from the client folder ("console/session/Relay.h"), so each include
    # names the folder it reaches into.
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/client)
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One test program per folder of tests (or list of folders), subfolders included (they mirror the libraries
# under test); every test in it carries the given label. The first further argument is the main to use
# (qk_test_main_core or qk_test_main_gui), then the libraries it tests.
function(qk_add_test_program name dirs label)
    set(sources "")
    foreach(dir IN LISTS dirs)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    qk_unity_batches(${name})
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
