# Installs the build into a fresh prefix and checks that every file is there and that the
# launcher starts the program from the folder that holds the lessons.
# Run with -DBUILD_DIR=... -DSOURCE_DIR=... -DPREFIX=...
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

file(GLOB lessons RELATIVE ${SOURCE_DIR}/files ${SOURCE_DIR}/files/*)
if(NOT lessons)
    message(FATAL_ERROR "no lesson files in ${SOURCE_DIR}/files")
endif()
set(expected
    bin/zeltravin
    libexec/zeltravin/zeltravin
    share/applications/ru.ormeld.Zeltravin.desktop
    share/metainfo/ru.ormeld.Zeltravin.metainfo.xml
    share/mime/packages/ru.ormeld.Zeltravin.xml)
foreach(lesson IN LISTS lessons)
    list(APPEND expected share/zeltravin/files/${lesson})
endforeach()
foreach(path IN LISTS expected)
    if(NOT EXISTS ${PREFIX}/${path})
        message(SEND_ERROR "not installed: ${path}")
    endif()
endforeach()
foreach(path bin/zeltravin libexec/zeltravin/zeltravin)
    execute_process(COMMAND test -x ${PREFIX}/${path} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(SEND_ERROR "not executable: ${path}")
    endif()
endforeach()

# Each theme folder holds the icon of its own size (the PNG header's width and height).
foreach(size 16 32 48 64 128 256)
    set(icon ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/zeltravin.png)
    if(NOT EXISTS ${icon})
        message(SEND_ERROR "not installed: icon ${size}")
        continue()
    endif()
    file(READ ${icon} header OFFSET 16 LIMIT 8 HEX)
    math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING ${side} 2 -1 side)
    string(LENGTH ${side} digits)
    math(EXPR zeros "8 - ${digits}")
    string(REPEAT 0 ${zeros} padding)
    set(word ${padding}${side})
    if(NOT header STREQUAL "${word}${word}")
        message(SEND_ERROR "icon ${size}: header ${header}")
    endif()
endforeach()

# The launcher, called through a link from elsewhere, must start the program in
# share/zeltravin, with a course given from where it was called: a stand-in program reports
# its working directory and arguments.
set(program ${PREFIX}/libexec/zeltravin/zeltravin)
file(WRITE ${program} "#!/bin/sh\npwd -P\necho \"$@\"\n")
file(CHMOD ${program} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(MAKE_DIRECTORY ${PREFIX}/elsewhere)
file(CREATE_LINK ${PREFIX}/bin/zeltravin ${PREFIX}/elsewhere/zeltravin SYMBOLIC)
execute_process(COMMAND ${PREFIX}/elsewhere/zeltravin курс.zeltravin /abs --pack
                WORKING_DIRECTORY /tmp
                OUTPUT_VARIABLE printed OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
string(REPLACE "\n" ";" printed "${printed}")
list(GET printed 0 directory)
list(GET printed 1 arguments)
file(REAL_PATH ${PREFIX}/share/zeltravin data)
if(NOT result EQUAL 0 OR NOT directory STREQUAL data)
    message(SEND_ERROR "launcher started the program in '${directory}', not '${data}'")
endif()
if(NOT arguments STREQUAL "/tmp/курс.zeltravin /abs --pack")
    message(SEND_ERROR "launcher passed '${arguments}'")
endif()
file(REMOVE_RECURSE ${PREFIX})
