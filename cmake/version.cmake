# The program's version, the day of its release and the copyright notice:
# the one place they are written. The top-level project and the web
# edition's project both include this file before project(), and
# zq_version_library() writes them into the header the code reads
# (zq_version.h). The package, the manual pages and the Windows version
# resource are made from them; the changelog, the metainfo and the readmes
# state them too, and the test release_statements fails when one of those
# says another version or day.
set(ZQ_VERSION 1.4.0)
set(ZQ_RELEASE_DATE 2026-12-12)
set(ZQ_COPYRIGHT "Copyright (C) 2026 The Zelvona Quindo Simulator developers. MIT licence.")

# ZQ_RELEASE_EPOCH: the release day at 00:00 UTC in seconds since 1970, the
# date of the generated manual pages (SOURCE_DATE_EPOCH). Days from the
# civil date as in the proleptic Gregorian calendar.
if(NOT ZQ_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-0?([1-9][0-9]?)-0?([1-9][0-9]?)$")
  message(FATAL_ERROR "ZQ_RELEASE_DATE must be YYYY-MM-DD: ${ZQ_RELEASE_DATE}")
endif()
set(_y ${CMAKE_MATCH_1})
set(_m ${CMAKE_MATCH_2})
set(_d ${CMAKE_MATCH_3})
if(_m LESS_EQUAL 2)
  math(EXPR _y "${_y} - 1")
  math(EXPR _mp "${_m} + 9")
else()
  math(EXPR _mp "${_m} - 3")
endif()
math(EXPR _era "${_y} / 400")
math(EXPR _yoe "${_y} - ${_era} * 400")
math(EXPR _doy "(153 * ${_mp} + 2) / 5 + ${_d} - 1")
math(EXPR _doe "${_yoe} * 365 + ${_yoe} / 4 - ${_yoe} / 100 + ${_doy}")
math(EXPR ZQ_RELEASE_EPOCH "(${_era} * 146097 + ${_doe} - 719468) * 86400")
unset(_y)
unset(_m)
unset(_d)
unset(_mp)
unset(_era)
unset(_yoe)
unset(_doy)
unset(_doe)

# zq_version_library(): the interface library zq_version, whose include
# folder holds the generated zq_version.h. Call after project().
function(zq_version_library)
  set(dir ${PROJECT_BINARY_DIR}/generated)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/zq_version.h.in ${dir}/zq_version.h @ONLY)
  add_library(zq_version INTERFACE)
  target_include_directories(zq_version INTERFACE ${dir})
endfunction()
