cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
# Installs BUILD_DIR into WORK (as DESTDIR, prefix /usr) and checks that every
# file is where a desktop and a distribution look for it, that nothing else
# is installed, and that the desktop entry and the metainfo validate together.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${WORK}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

set(expected
  usr/games/zqsim
  usr/bin/zqsim-batch
  usr/share/lintian/overrides/${PACKAGE}
  usr/share/doc/${PACKAGE}/readme.txt
  usr/share/doc/${PACKAGE}/copyright
  usr/share/doc/${PACKAGE}/changelog.gz
  usr/share/applications/${APP_ID}.desktop
  usr/share/metainfo/${APP_ID}.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg)
foreach(size 16 32 48 64 128 256)
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
# Every command has its manual page: section 1, and 6 for the game.
file(GLOB commands RELATIVE ${WORK}/usr/bin ${WORK}/usr/bin/*)
foreach(command ${commands})
  list(APPEND expected usr/share/man/man1/${command}.1.gz)
endforeach()
file(GLOB games RELATIVE ${WORK}/usr/games ${WORK}/usr/games/*)
foreach(game ${games})
  list(APPEND expected usr/share/man/man6/${game}.6.gz)
endforeach()
# Commands that come and go with the build's options.
foreach(optional zqsim-estimate)
  if(EXISTS ${WORK}/usr/bin/${optional})
    list(APPEND expected usr/bin/${optional})
  endif()
endforeach()

file(GLOB_RECURSE installed RELATIVE ${WORK} ${WORK}/*)
set(problems "")
foreach(file ${expected})
  if(NOT EXISTS ${WORK}/${file})
    string(APPEND problems "\n  missing: ${file}")
  endif()
endforeach()
foreach(file ${installed})
  if(NOT file IN_LIST expected)
    string(APPEND problems "\n  not expected: ${file}")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "the installed tree is not as it should be:${problems}")
endif()

# The installed program answers --version without a display.
execute_process(COMMAND ${WORK}/usr/games/zqsim --version RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "^zqsim \\(Zelvona Quindo Simulator\\) ${VERSION}\n")
  message(FATAL_ERROR "installed zqsim --version: status ${status}, output: ${out}")
endif()

# The desktop entry, the metainfo and the icons as one installed whole.
execute_process(COMMAND appstreamcli validate-tree --no-net --pedantic ${WORK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message(STATUS "appstreamcli validate-tree:\n${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate-tree failed (status ${status})")
endif()
execute_process(COMMAND desktop-file-validate ${WORK}/usr/share/applications/${APP_ID}.desktop
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
list(LENGTH installed count)
message(STATUS "${count} files installed where they belong")
