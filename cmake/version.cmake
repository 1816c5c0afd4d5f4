# The program's version and copyright notice: the one place they are
# written. The top-level project and the web edition's project both include
# this file before project(), and zq_version_library() writes them into the
# header the code reads (zq_version.h); the package, its changelog and
# metainfo, the manual pages and the Windows version resource follow the
# same PROJECT_VERSION.
set(ZQ_VERSION 1.4.0)
set(ZQ_COPYRIGHT "Copyright (C) 2026 The Zelvona Quindo Simulator developers. MIT licence.")

# zq_version_library(): the interface library zq_version, whose include
# folder holds the generated zq_version.h. Call after project().
function(zq_version_library)
  set(dir ${PROJECT_BINARY_DIR}/generated)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/zq_version.h.in ${dir}/zq_version.h @ONLY)
  add_library(zq_version INTERFACE)
  target_include_directories(zq_version INTERFACE ${dir})
endfunction()
