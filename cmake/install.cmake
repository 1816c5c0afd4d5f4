# What `cmake --install` puts where, and the Debian package made from it.
#
#   bin/                                  the commands
#   games/                                the window program (Linux)
#   share/doc/<package>/                  readme.txt, copyright, changelog.gz
#   share/applications/<app id>.desktop   the menu entry
#   share/metainfo/<app id>.metainfo.xml  the software centres' description
#   share/icons/hicolor/<size>/apps/      the icon at each size, and scalable
#   share/man/man1/, share/man/man6/      a manual page for each command
#                                         (section 6: the window program)
#   share/lintian/overrides/<package>     the lintian tags we accept, and why
#
# On Windows everything goes into one folder: the programs with readme.txt
# and LICENSE beside them. With the window program readme.txt is its guide
# (where ReadMe finds it); without it, as in the Windows zip of the commands
# (`cpack -G ZIP` in the mingw tree), it is the commands' guide.

set(ZQ_RES ${PROJECT_SOURCE_DIR}/resources)
# ZQ_RELEASE_EPOCH (cmake/version.cmake): the day of this release, as the
# date of the generated manual pages.

if(WIN32)
  if(TARGET zqsim)
    install(FILES ${ZQ_RES}/readme.txt DESTINATION ${CMAKE_INSTALL_BINDIR})
  else()
    install(FILES ${ZQ_RES}/windows/readme-commands.txt DESTINATION ${CMAKE_INSTALL_BINDIR}
            RENAME readme.txt)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The zip for Windows users, with the programs stripped (a third of their
  # size: the static C++ runtime's symbols go).
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME ${ZQ_PACKAGE})
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "The Zelvona Quindo Simulator developers")
  if(TARGET zqsim)
    set(CPACK_PACKAGE_FILE_NAME ${ZQ_PACKAGE}-${PROJECT_VERSION}-windows-x64)
  else()
    set(CPACK_PACKAGE_FILE_NAME ${ZQ_PACKAGE}-commands-${PROJECT_VERSION}-windows-x64)
  endif()
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

install(FILES ${ZQ_RES}/readme.txt DESTINATION ${ZQ_INSTALL_DOCDIR})
# The licence and the copyright notices in the form Debian reads them.
install(FILES ${ZQ_RES}/package/copyright DESTINATION ${ZQ_INSTALL_DOCDIR})

# Who answers for the package: the publisher, as "Name <address>":
# ZQ_PACKAGE_MAINTAINER, else Debian's DEBFULLNAME and DEBEMAIL. The project
# has no address of its own to state; without one cpack refuses to make the
# package. A tree with the tests makes the test suite's own package, which is
# never published, and signs it as such.
set(ZQ_PACKAGE_MAINTAINER "" CACHE STRING
    "Maintainer of the Debian package: Name <address> (empty: DEBFULLNAME <DEBEMAIL>)")
set(ZQ_MAINTAINER "${ZQ_PACKAGE_MAINTAINER}")
if(NOT ZQ_MAINTAINER AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  string(STRIP "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>" ZQ_MAINTAINER)
endif()
if(NOT ZQ_MAINTAINER AND BUILD_TESTING)
  set(ZQ_MAINTAINER "Zelvona Quindo Simulator test build <zqsim-test-build@example.org>")
endif()
if(ZQ_MAINTAINER)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZQ_MAINTAINER}")
endif()

# The lintian tags the package is known to carry, each with its reason.
install(FILES ${ZQ_RES}/package/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${ZQ_PACKAGE})

# The history of releases, its entries signed by the package's maintainer
# (ZQ_MAINTAINER, above), compressed without a time stamp so that the same
# sources give the same bytes.
find_program(ZQ_GZIP gzip)
if(ZQ_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/package
    COMMAND ${CMAKE_COMMAND} -DIN=${ZQ_RES}/package/changelog -DOUT=${PROJECT_BINARY_DIR}/package/changelog
            "-DMAINTAINER=${ZQ_MAINTAINER}" -P ${CMAKE_CURRENT_LIST_DIR}/sign_changelog.cmake
    COMMAND ${ZQ_GZIP} -n -9 -f ${PROJECT_BINARY_DIR}/package/changelog
    DEPENDS ${ZQ_RES}/package/changelog ${CMAKE_CURRENT_LIST_DIR}/sign_changelog.cmake
    VERBATIM)
  add_custom_target(zq_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/package/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/package/changelog.gz DESTINATION ${ZQ_INSTALL_DOCDIR})
endif()

if(ZQ_BUILD_APP AND NOT APPLE)
  install(FILES ${ZQ_RES}/${ZQ_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${ZQ_RES}/${ZQ_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The icon at each size; at 32 x 32 it is the windows' own 16-colour icon.
  foreach(size 16 48 64 128 256)
    install(FILES ${ZQ_RES}/icons/zqsim-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${ZQ_APP_ID}.png)
  endforeach()
  install(FILES ${ZQ_RES}/icon.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME ${ZQ_APP_ID}.png)
  install(FILES ${ZQ_RES}/icons/zqsim.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${ZQ_APP_ID}.svg)
endif()

# A manual page for each command, made at build time by help2man from the
# command's own --help and --version, so that the page never disagrees with
# the program. The commands run in a UTF-8 locale (in the C locale help2man
# would turn their Japanese into "?"). A command added later needs only its
# line in this table.
set(ZQ_MAN_zqsim "simulate stays of a pachislot machine's high-probability state in a window")
set(ZQ_MAN_zqsim-batch "simulate many stays at once and compare them with the exact figures")
set(ZQ_MAN_zqsim-estimate "estimate a machine's settings from what was seen of it")
# The section of each page: 6 for the game, 1 for the commands.
set(ZQ_MAN_SECTION_zqsim 6)
find_program(ZQ_HELP2MAN help2man)
if(ZQ_HELP2MAN AND ZQ_GZIP AND NOT CMAKE_CROSSCOMPILING)
  set(ZQ_MAN_PAGES)
  foreach(command zqsim zqsim-batch zqsim-estimate)
    if(NOT TARGET ${command})
      continue()
    endif()
    if(NOT DEFINED ZQ_MAN_${command})
      message(FATAL_ERROR "cmake/install.cmake: ${command} needs a one-line description for its manual page")
    endif()
    set(section 1)
    if(DEFINED ZQ_MAN_SECTION_${command})
      set(section ${ZQ_MAN_SECTION_${command}})
    endif()
    set(page ${PROJECT_BINARY_DIR}/man/${command}.${section})
    # SOURCE_DATE_EPOCH: the page's date is the release's, not the build's.
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZQ_RELEASE_EPOCH} QT_QPA_PLATFORM=offscreen
              ${ZQ_HELP2MAN} --locale=C.UTF-8 --no-info --no-discard-stderr --section=${section}
              "--name=${ZQ_MAN_${command}}"
              --output=${page} $<TARGET_FILE:${command}>
      COMMAND ${ZQ_GZIP} -n -9 -f ${page}
      DEPENDS ${command}
      VERBATIM)
    list(APPEND ZQ_MAN_PAGES ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
  add_custom_target(zq_man_pages ALL DEPENDS ${ZQ_MAN_PAGES})
endif()

# A stripped install (cmake --install --strip, and cpack, which strips) also
# drops the sections that Debian's dh_strip drops from programs: .comment
# (the compilers' names) and .note. The rules run after every target's.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(command ${ZQ_INSTALL_GAMESDIR}/zqsim ${CMAKE_INSTALL_BINDIR}/zqsim-batch
                      ${CMAKE_INSTALL_BINDIR}/zqsim-estimate)
        set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${command}\")
        if(EXISTS \"\${file}\")
          execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                  \"\${file}\" COMMAND_ERROR_IS_FATAL ANY)
        endif()
      endforeach()
    endif()")
endif()

# The Debian package: `cpack` in a build tree, or `make package`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZQ_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zelvona Quindo Simulator developers")
# The project's web page, once it has one.
set(ZQ_HOMEPAGE "" CACHE STRING "The project's published web page (the package's Homepage)")
if(ZQ_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZQ_HOMEPAGE}")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of a pachislot machine's high-probability stays")
set(CPACK_PACKAGE_DESCRIPTION
    "Zelvona Quindo Simulator simulates, spin by spin, one stay of a pachislot\n"
    "machine in its high-probability state, so that a player can see how long\n"
    "such a stay lasts, how often the sub board's bonus is won and how many\n"
    "streak units it grants under each of the machine's six settings. The\n"
    "window's interface is in Japanese. No money is involved.\n"
    "\n"
    "The package also holds two terminal commands: zqsim-batch, which\n"
    "simulates many stays at once and prints them beside their exact long-run\n"
    "figures, and zqsim-estimate, which tells from counted spins how likely\n"
    "each setting is.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A game, as its desktop entry says: the window program is in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; the Japanese face of the window and
# the opener of readme.txt are not libraries, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
