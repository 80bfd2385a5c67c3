include_guard(GLOBAL)

# suite_outside_tests(<target> LABEL <folder> TESTS <Suite.Name>...)
# The named tests of a test binary cross a boundary for real (a kill at chosen points, a full
# file system, an outside reader): CTest labels them "outside" besides their folder's label.
# The labels are set after the binary's tests are discovered, when CTest reads its test files.
function(suite_outside_tests target)
    cmake_parse_arguments(ARG "" "LABEL" "TESTS" ${ARGN})
    if(NOT TARGET ${target})
        return()
    endif()
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_outside.cmake")
    set(content "")
    foreach(test IN LISTS ARG_TESTS)
        string(APPEND content "set_tests_properties(\"${test}\" PROPERTIES LABELS \"${ARG_LABEL};outside\")\n")
    endforeach()
    file(WRITE "${script}" "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
