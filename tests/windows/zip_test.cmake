# The Windows zip as a player gets it: cpack -G ZIP in the cross build's tree,
# then, from the unpacked zip: exactly the two commands, the commands' readme
# and the licence; the programs stripped, each with its icon and version
# information, and answering --version with the project's version.
#   cmake -DBUILD_DIR=... -DWORK=... -DCPACK=... -DEMULATOR=... -DOBJDUMP=...
#         -DRESOURCE_TEST=... -DREADME=... -DVERSION=... -P zip_test.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/unpacked")
execute_process(COMMAND ${CPACK} -G ZIP -B ${WORK} WORKING_DIRECTORY ${BUILD_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack -G ZIP failed:\n${out}")
endif()
file(GLOB zips ${WORK}/*.zip)
list(LENGTH zips count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one zip in ${WORK}, found: ${zips}")
endif()
file(SIZE ${zips} zip_size)
message(STATUS "${zips}: ${zip_size} bytes")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zips} WORKING_DIRECTORY ${WORK}/unpacked
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the zip does not unpack")
endif()

file(GLOB_RECURSE files RELATIVE ${WORK}/unpacked ${WORK}/unpacked/*)
list(SORT files)
file(GLOB tops RELATIVE ${WORK}/unpacked ${WORK}/unpacked/*)
list(GET tops 0 top)
set(expected ${top}/bin/LICENSE ${top}/bin/readme.txt ${top}/bin/zqsim-batch.exe
             ${top}/bin/zqsim-estimate.exe)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the zip holds:\n  ${files}\nexpected:\n  ${expected}")
endif()
set(bin ${WORK}/unpacked/${top}/bin)
file(READ ${bin}/readme.txt readme)
file(READ ${README} committed)
if(NOT readme STREQUAL committed)
  message(FATAL_ERROR "readme.txt in the zip is not the commands' readme (${README})")
endif()

set(windows_paths "")
foreach(command zqsim-batch zqsim-estimate)
  set(exe ${bin}/${command}.exe)
  # Stripped: no debugging sections and no symbol table.
  execute_process(COMMAND ${OBJDUMP} -h ${exe} OUTPUT_VARIABLE sections RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR sections MATCHES "\\.debug_")
    message(FATAL_ERROR "${command}.exe is not stripped:\n${sections}")
  endif()
  execute_process(COMMAND ${OBJDUMP} -t ${exe} OUTPUT_VARIABLE symbols)
  if(symbols MATCHES "\\[ *[0-9]+\\]")
    message(FATAL_ERROR "${command}.exe still has its symbol table")
  endif()
  file(SIZE ${exe} size)
  message(STATUS "${command}.exe: ${size} bytes")
  # It runs and states the version.
  execute_process(COMMAND ${EMULATOR} ${exe} --version RESULT_VARIABLE status OUTPUT_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^${command} ${VERSION}\r?\n")
    message(FATAL_ERROR "${command}.exe --version: status ${status}, output: ${out}")
  endif()
  list(APPEND windows_paths "Z:${exe}")
endforeach()

# Their icon and version information, read through the Windows API.
list(JOIN windows_paths "|" joined)
execute_process(COMMAND ${CMAKE_COMMAND} -E env "ZQ_COMMAND_FILES=${joined}"
                        ${EMULATOR} ${RESOURCE_TEST} --gtest_filter=CommandResources.*
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "\\[  PASSED  \\] 1 test")
  message(FATAL_ERROR "the commands' resources:\n${out}")
endif()
message(STATUS "the zip holds the two commands, stripped, with their icon and version ${VERSION}")
