# Everything that states the release follows cmake/version.cmake: the
# changelog's latest entry, the metainfo's latest release, the readme's
# "VerX.Y", and the README's package file name. Raising the version there
# alone fails here until each of them says the same.
#   cmake -DSOURCE_DIR=... -DVERSION=x.y.z -DDATE=YYYY-MM-DD -P release_statements.cmake
cmake_policy(VERSION 3.25)
set(problems "")
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" _ "${VERSION}")
set(major_minor "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")

# The changelog: the first entry's version and its trailer's day ("Sat, 12
# Dec 2026").
file(READ ${SOURCE_DIR}/resources/package/changelog changelog)
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${DATE}")
set(year ${CMAKE_MATCH_1})
math(EXPR month_index "${CMAKE_MATCH_2} - 1")
math(EXPR day "${CMAKE_MATCH_3}")
if(day LESS 10)
  set(day "0${day}")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET months ${month_index} month_name)
if(NOT changelog MATCHES "^zqsim \\(([^)]+)\\) ")
  string(APPEND problems "\n  changelog: no entry at the top")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  string(APPEND problems "\n  changelog: the latest entry is ${CMAKE_MATCH_1}, the version is ${VERSION}")
endif()
if(NOT changelog MATCHES "\n -- [^\n]*  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9]+) ")
  string(APPEND problems "\n  changelog: the latest entry has no trailer with a day")
elseif(NOT "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}" STREQUAL "${day} ${month_name} ${year}")
  string(APPEND problems "\n  changelog: the latest entry is dated ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}, not ${DATE}")
endif()

# The metainfo: the first <release> is the latest.
file(GLOB metainfo ${SOURCE_DIR}/resources/*.metainfo.xml)
file(READ ${metainfo} xml)
if(NOT xml MATCHES "<release version=\"([^\"]+)\" date=\"([^\"]+)\"")
  string(APPEND problems "\n  metainfo: no <release version=... date=...>")
else()
  if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    string(APPEND problems "\n  metainfo: the latest release is ${CMAKE_MATCH_1}, the version is ${VERSION}")
  endif()
  if(NOT CMAKE_MATCH_2 STREQUAL DATE)
    string(APPEND problems "\n  metainfo: the latest release is dated ${CMAKE_MATCH_2}, not ${DATE}")
  endif()
endif()

# readme.txt's title line names major.minor, as the window title does.
file(STRINGS ${SOURCE_DIR}/resources/readme.txt readme REGEX "Ver[0-9]")
foreach(line IN LISTS readme)
  string(REGEX MATCHALL "Ver[0-9]+\\.[0-9]+" stated "${line}")
  foreach(v IN LISTS stated)
    if(NOT v STREQUAL "Ver${major_minor}")
      string(APPEND problems "\n  readme.txt: ${v}, the version is ${major_minor}")
    endif()
  endforeach()
endforeach()

# The README names no version of its own: file names carry a placeholder.
file(STRINGS ${SOURCE_DIR}/README.md readme_md REGEX "zqsim[-_][0-9]+\\.[0-9]+")
foreach(line IN LISTS readme_md)
  string(APPEND problems "\n  README.md states a version of its own: ${line}")
endforeach()

if(problems)
  message(FATAL_ERROR "the release statements disagree with ${VERSION} of ${DATE}:${problems}")
endif()
message(STATUS "changelog, metainfo and readmes state ${VERSION} of ${DATE}")
