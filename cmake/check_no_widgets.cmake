# cmake -DLIBRARY=<name> -DROOT=<repo> -DWIDGETS_DIR=<.../qt6/QtWidgets> -DSOURCES=<a;b;...>
#       -P check_no_widgets.cmake
# Fails when a source of a headless library, or a header of the repository it includes (followed
# to the end), includes a Qt Widgets header, whichever way it is spelt: <QWidget>,
# <QtWidgets/QWidget> or <QtWidgets>.
cmake_policy(VERSION 3.25)
set(queue ${SOURCES})
set(seen "")
while(queue)
    list(POP_FRONT queue file)
    if(file IN_LIST seen)
        continue()
    endif()
    list(APPEND seen ${file})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    get_filename_component(dir ${file} DIRECTORY)
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "include[ \t]*([<\"])([^>\"]+)[>\"]")
            continue()
        endif()
        set(name ${CMAKE_MATCH_2})
        if(CMAKE_MATCH_1 STREQUAL "<")
            if(name MATCHES "^QtWidgets(/|$)" OR EXISTS ${WIDGETS_DIR}/${name})
                message(FATAL_ERROR
                    "${LIBRARY} is headless, but ${file} includes the Qt Widgets header <${name}>. "
                    "Move the widget code to the folder's widget library.")
            endif()
        elseif(EXISTS ${ROOT}/${name})
            list(APPEND queue ${ROOT}/${name})
        elseif(EXISTS ${dir}/${name})
            list(APPEND queue ${dir}/${name})
        endif()
    endforeach()
endwhile()
