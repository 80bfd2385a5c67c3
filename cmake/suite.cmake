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

# suite_test(<target> LABEL <folder> SOURCES ... [DEPS ...])
# One GoogleTest binary per tested folder, labelled with the folder so `ctest -L data` runs it.
# Widgets run on the offscreen platform; tests find their fixtures and the tools through the
# environment.
function(suite_test target)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
    # A folder whose own test files are still being written has only the shared support files.
    set(own_sources ${ARG_SOURCES})
    list(FILTER own_sources EXCLUDE REGEX "tests/support/")
    if(NOT own_sources)
        return()
    endif()
    foreach(dep IN LISTS ARG_DEPS)
        if(NOT TARGET ${dep})
            message(STATUS "${target} waits for ${dep}")
            return()
        endif()
    endforeach()
    add_executable(${target} ${ARG_SOURCES})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
    # The environment reaches every discovered test through the target's launcher: CTest's
    # ENVIRONMENT property would be split at the list separators by the discovery script.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
        "${CMAKE_COMMAND};-E;env;QT_QPA_PLATFORM=offscreen;SUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR};SUITE_BINARY_DIR=${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${ARG_LABEL})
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

# One executable per .cpp file of a folder, named after the file.
function(suite_programs_from_folder)
    cmake_parse_arguments(ARG "" "" "EXTRA_LIBS;EXCLUDE" ${ARGN})
    suite_existing_libraries(libs)
    file(GLOB programs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(src IN LISTS programs)
        get_filename_component(name ${src} NAME_WE)
        if(name IN_LIST ARG_EXCLUDE)
            continue()
        endif()
        add_executable(${name} ${src})
        target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PRIVATE ${libs} ${ARG_EXTRA_LIBS})
    endforeach()
endfunction()
