# The Windows resources of the program file (resources/zqsim.rc.in): the
# icon, the version information and the cue sound as resource 101 of type
# WAVE. zq_windows_resource(<variable>) configures the .rc into the current
# binary folder and sets <variable> to its path. The version text there is
# major "." two-digit minor ("1.04").
function(zq_windows_resource out)
  if(PROJECT_VERSION_MINOR LESS 10)
    set(ZQ_FILE_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.0${PROJECT_VERSION_MINOR}")
  else()
    set(ZQ_FILE_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
  endif()
  set(ZQ_RESOURCES_DIR ${PROJECT_SOURCE_DIR}/resources)
  configure_file(${ZQ_RESOURCES_DIR}/zqsim.rc.in ${CMAKE_CURRENT_BINARY_DIR}/zqsim.rc @ONLY NEWLINE_STYLE CRLF)
  set(${out} ${CMAKE_CURRENT_BINARY_DIR}/zqsim.rc PARENT_SCOPE)
endfunction()

# zq_command_resource(<target> <description>): the icon and the version
# information of a command (resources/command.rc.in), in its program file.
function(zq_command_resource target description)
  set(ZQ_COMMAND ${target})
  set(ZQ_COMMAND_DESCRIPTION "${description}")
  set(ZQ_RESOURCES_DIR ${PROJECT_SOURCE_DIR}/resources)
  configure_file(${ZQ_RESOURCES_DIR}/command.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY
                 NEWLINE_STYLE CRLF)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()
