# libFuzzer targets for the parsers of outside input. They need clang
# (-fsanitize=fuzzer), which the project's compiler may not be, so each is
# compiled by clang++ directly from its sources; the test runs it for a few
# seconds from a small seed corpus (a working copy in the build tree, so the
# sources stay untouched). Without clang++ or in a cross build they are left
# out.
find_program(ZQ_FUZZ_CLANGXX NAMES clang++ clang++-14)
set(ZQ_FUZZ_SECONDS 5 CACHE STRING "How long each fuzz test runs, in seconds")

# The .cpp files of a library target and of every library target it links,
# so that a fuzz target follows its libraries as they gain files.
function(zq_fuzz_library_sources target out)
  set(seen ${${out}})
  if(target IN_LIST _zq_fuzz_visited)
    return()
  endif()
  list(APPEND _zq_fuzz_visited ${target})
  set(_zq_fuzz_visited ${_zq_fuzz_visited} PARENT_SCOPE)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(src IN LISTS sources)
    if(src MATCHES "\\.cpp$")
      if(NOT IS_ABSOLUTE ${src})
        set(src ${dir}/${src})
      endif()
      list(APPEND seen ${src})
    endif()
  endforeach()
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS links)
    if(TARGET ${lib})
      zq_fuzz_library_sources(${lib} seen)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES seen)
  set(${out} ${seen} PARENT_SCOPE)
  set(_zq_fuzz_visited ${_zq_fuzz_visited} PARENT_SCOPE)
endfunction()

# zq_add_fuzz_test(NAME name SOURCES a.cpp ... [LIBRARIES target ...]
#                  INCLUDES dir ... CORPUS dir [DICT file])
# LIBRARIES: the project's static libraries the target needs; their sources
# (and those of the libraries they link) are compiled in with clang.
function(zq_add_fuzz_test)
  cmake_parse_arguments(FZ "" "NAME;CORPUS;DICT" "SOURCES;LIBRARIES;INCLUDES" ${ARGN})
  if(NOT ZQ_FUZZ_CLANGXX OR CMAKE_CROSSCOMPILING OR NOT UNIX)
    return()
  endif()
  set(_zq_fuzz_visited "")
  foreach(lib IN LISTS FZ_LIBRARIES)
    zq_fuzz_library_sources(${lib} FZ_SOURCES)
  endforeach()
  set(exe ${CMAKE_CURRENT_BINARY_DIR}/${FZ_NAME})
  set(flags -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
            -Wall -Wextra -Werror)
  foreach(dir IN LISTS FZ_INCLUDES)
    list(APPEND flags -I${dir})
  endforeach()
  # Rebuilt when a source or a header beside one changes.
  set(deps ${FZ_SOURCES})
  foreach(src IN LISTS FZ_SOURCES)
    get_filename_component(dir ${src} DIRECTORY)
    file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
    list(APPEND deps ${headers})
  endforeach()
  list(REMOVE_DUPLICATES deps)
  add_custom_command(OUTPUT ${exe}
    COMMAND ${ZQ_FUZZ_CLANGXX} ${flags} ${FZ_SOURCES} -o ${exe}
    DEPENDS ${deps}
    COMMENT "Building the fuzz target ${FZ_NAME} with clang"
    VERBATIM)
  add_custom_target(${FZ_NAME}_build ALL DEPENDS ${exe})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${FZ_NAME}_corpus)
  file(MAKE_DIRECTORY ${work})
  set(args -max_total_time=${ZQ_FUZZ_SECONDS} -seed=1 -rss_limit_mb=2048 -print_final_stats=1)
  if(FZ_DICT)
    list(APPEND args -dict=${FZ_DICT})
  endif()
  add_test(NAME ${FZ_NAME} COMMAND ${exe} ${args} ${work} ${FZ_CORPUS})
  set_tests_properties(${FZ_NAME} PROPERTIES TIMEOUT 120 LABELS fuzz)
endfunction()
