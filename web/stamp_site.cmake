# Copies the page and its resources into SITE_DIR beside the module, joins
# the page's modules into page-file.js (for a page opened from a file, which
# loads no modules) with NODE and BUNDLER, and writes the service worker with the list of files to keep offline and a
# cache name that changes whenever any of them changes.
#   cmake -DSITE_DIR=... -DSOURCES="a|b|..." -DVERSION=x.y.z -DNODE=node
#         -DBUNDLER=bundle_page.mjs -P stamp_site.cmake
string(REPLACE "|" ";" SOURCES "${SOURCES}")
foreach(src IN LISTS SOURCES)
  get_filename_component(name ${src} NAME)
  if(name STREQUAL "sw.js.in")
    set(sw_template ${src})
  else()
    file(COPY_FILE ${src} ${SITE_DIR}/${name} ONLY_IF_DIFFERENT)
  endif()
endforeach()
if(NOT sw_template)
  message(FATAL_ERROR "sw.js.in is not among the site's files")
endif()

execute_process(COMMAND ${NODE} ${BUNDLER} ${SITE_DIR}/main.js ${SITE_DIR}/page-file.js
                RESULT_VARIABLE bundled)
if(NOT bundled EQUAL 0)
  message(FATAL_ERROR "the page's modules could not be joined into page-file.js")
endif()

file(GLOB files RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(digest "")
set(list "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE_DIR}/${name} h)
  string(APPEND digest "${name}:${h};")
  string(APPEND list "  './${name}',\n")
endforeach()
string(SHA256 stamp "${digest}")
string(SUBSTRING ${stamp} 0 16 stamp)
set(CACHE_NAME "zqsim-${VERSION}-${stamp}")
set(FILES "  './',\n${list}")
configure_file(${sw_template} ${SITE_DIR}/sw.js @ONLY)
