# suite_library(<target> SOURCES ... [DEPS ...])
# One static library per source folder; the repository root is the include root, so headers are
# included as "platform/runtime/value.h".
function(suite_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    if(NOT ARG_SOURCES)
        return()  # a folder whose first sources are still being written
    endif()
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# suite_headless_library(<target> SOURCES ... [DEPS ...])
# A folder's headless library: built like any other, and the build fails when one of its sources
# (or a header of ours they include) includes a Qt Widgets header. Libraries that link no Qt at
# all fail anyway at the include; the check also covers those that use Qt Core or Gui, whose
# include root would find <QtWidgets/...>.
function(suite_headless_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    suite_library(${target} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
    if(NOT TARGET ${target})
        return()
    endif()
    set(files "")
    foreach(src IN LISTS ARG_SOURCES)
        get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(APPEND files ${src})
    endforeach()
    get_target_property(qt_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
    list(FILTER qt_dirs INCLUDE REGEX "/QtWidgets$")
    add_custom_target(${target}_is_headless
        COMMAND ${CMAKE_COMMAND} -DLIBRARY=${target} -DROOT=${PROJECT_SOURCE_DIR}
                "-DWIDGETS_DIR=${qt_dirs}" "-DSOURCES=${files}"
                -P ${PROJECT_SOURCE_DIR}/cmake/check_no_widgets.cmake
        COMMENT "Checking that ${target} includes no Qt Widgets header"
        VERBATIM)
    add_dependencies(${target} ${target}_is_headless)
endfunction()

# suite_test(<target> LABEL <folder> [OUTSIDE] SOURCES ... [DEPS ...])
# One GoogleTest binary per tested folder, labelled with the folder so `ctest -L data` runs it.
# Widgets run on the offscreen platform; tests find their fixtures and the tools through the
# environment.
function(suite_test target)
    cmake_parse_arguments(ARG "OUTSIDE" "LABEL" "SOURCES;DEPS" ${ARGN})
    # A folder whose own test files are still being written has only the shared support files
    # (the support's own tests are named like every other test file).
    set(own_sources "")
    foreach(src IN LISTS ARG_SOURCES)
        if(NOT src MATCHES "tests/support/" OR src MATCHES "_test\\.cpp$")
            list(APPEND own_sources ${src})
        endif()
    endforeach()
    if(NOT own_sources)
        return()
    endif()
    # A dependency that does not exist is a mistake, not a reason to skip the tests quietly.
    foreach(dep IN LISTS ARG_DEPS)
        if(NOT TARGET ${dep})
            message(FATAL_ERROR "${target} needs ${dep}, which is not built")
        endif()
    endforeach()
    # Where CI says nothing may skip, a skip fails the test.
    add_executable(${target} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/no_skip.cpp)
    # Above the platform every test starts and ends with the program's values reset.
    if(NOT ARG_LABEL MATCHES "^platform")
        target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/program_globals.cpp)
        target_link_libraries(${target} PRIVATE common)
    endif()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
    # The environment reaches every discovered test through the target's launcher: CTest's
    # ENVIRONMENT property would be split at the list separators by the discovery script.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
        "${CMAKE_COMMAND};-E;env;QT_QPA_PLATFORM=offscreen;SUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR};SUITE_BINARY_DIR=${PROJECT_BINARY_DIR}")
    # Parameterised cases are named by their generators; CTest must not print their values.
    # Listing a test binary can take far longer than CMake's default 5 s on a loaded 2-core
    # machine (a Qt binary starting beside a full parallel run); a time-out there loses the
    # whole folder's tests.
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        NO_PRETTY_VALUES NO_PRETTY_TYPES
        PROPERTIES LABELS ${ARG_LABEL})
    if(ARG_OUTSIDE)
        suite_outside_tests(${target} LABEL ${ARG_LABEL} ALL)
    endif()
endfunction()

# Every library target of the suite that exists, lowest layer first; tools, benchmarks and
# fuzz targets link what they need from it.
function(suite_existing_libraries out)
    set(result "")
    foreach(t platform_runtime platform_os platform_dbf platform_gui platform_gui_widgets
              common common_widgets data data_tables startup startup_widgets
              controls controls_widgets windows windows_widgets dialogs dialogs_widgets
              printing printing_widgets formats formats_widgets designer designer_widgets
              reports reports_widgets merge merge_widgets admin admin_widgets)
        if(TARGET ${t})
            list(APPEND result ${t})
        endif()
    endforeach()
    list(REVERSE result)
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# suite_check_programs(): every .cpp file of the current folder must have become a program
# through suite_program, so a new tool or benchmark is not left out of the build unnoticed.
function(suite_check_programs)
    file(GLOB programs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(src IN LISTS programs)
        get_filename_component(name ${src} NAME_WE)
        if(NOT TARGET ${name})
            message(FATAL_ERROR "${src} is not built: add suite_program(${name} LIBS ...) "
                                "with the libraries it needs to ${CMAKE_CURRENT_LIST_FILE}")
        endif()
    endforeach()
endfunction()

# suite_program(<name> LIBS ...): the program <name>.cpp of the current folder.
function(suite_program name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# suite_outside_tests(<target> LABEL <folder> ALL | TESTS <Suite.Name>...)
# Tests that cross a boundary for real (a print queue, a kill at chosen points, a full file
# system, an outside reader) carry the label "outside" besides their folder's: every test of
# the binary, or the named ones. The discovery script splits list values, so the second label is
# set by a script CTest reads after the binary's tests are discovered.
function(suite_outside_tests target)
    cmake_parse_arguments(ARG "ALL" "LABEL" "TESTS" ${ARGN})
    if(NOT TARGET ${target})
        return()
    endif()
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_outside.cmake")
    if(ARG_ALL)
        set(names "\${${target}_TESTS}")
    else()
        set(names "${ARG_TESTS}")
    endif()
    file(WRITE "${script}" "foreach(t IN ITEMS ${names})\n"
        "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${ARG_LABEL};outside\")\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
