# tablescan_rules(TARGET target TYPE name RULES file [HEADER header] [C_INTERFACE prefix])
#
# Compiles the rules file into a header defining the table-set type NAME at build time, with the
# command tablescan-rules, and makes the header part of TARGET: it is written before TARGET's
# sources compile, again whenever the rules file or the command changes, and its folder is on
# TARGET's include path. HEADER defaults to <rules file's name without extension>.hpp; a relative
# HEADER is taken in the current binary folder.
#
# Included by the installed package's config file and by tablescan's own build, where the command
# is the target built beside it.
function(tablescan_rules)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;TYPE;RULES;HEADER;C_INTERFACE" "")
  foreach(required TARGET TYPE RULES)
    if(NOT arg_${required})
      message(FATAL_ERROR "tablescan_rules: ${required} is missing")
    endif()
  endforeach()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tablescan_rules: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET tablescan::tablescan-rules)
    message(FATAL_ERROR "tablescan_rules: the command tablescan::tablescan-rules is not defined")
  endif()

  get_filename_component(rules "${arg_RULES}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(arg_HEADER)
    set(header "${arg_HEADER}")
  else()
    get_filename_component(stem "${rules}" NAME_WE)
    set(header "${stem}.hpp")
  endif()
  get_filename_component(header "${header}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  get_filename_component(header_dir "${header}" DIRECTORY)
  file(RELATIVE_PATH shown "${CMAKE_BINARY_DIR}" "${header}")

  # C_INTERFACE PREFIX: also PREFIX.h and PREFIX.cpp beside the header, the C interface to
  # scanner objects of the table set; the source is compiled into the target.
  set(outputs "${header}")
  set(c_interface_option)
  if(arg_C_INTERFACE)
    list(APPEND outputs "${header_dir}/${arg_C_INTERFACE}.h" "${header_dir}/${arg_C_INTERFACE}.cpp")
    set(c_interface_option --c-interface "${arg_C_INTERFACE}")
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${header_dir}"
    COMMAND tablescan::tablescan-rules --type "${arg_TYPE}" --output "${header}"
            ${c_interface_option} "${rules}"
    DEPENDS "${rules}" tablescan::tablescan-rules
    COMMENT "Compiling the rules ${arg_RULES} into ${shown}"
    VERBATIM)
  target_sources(${arg_TARGET} PRIVATE ${outputs})
  target_include_directories(${arg_TARGET} PRIVATE "${header_dir}")
endfunction()
