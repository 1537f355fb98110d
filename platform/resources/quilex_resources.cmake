# quilex_add_resources(TARGET <target> RC <file.rc>... [INCLUDES <dir>...] [DEFINES NAME=value...])
#
# Compiles each resource script with quil-rc into a C++ source that is added to
# <target> and registers the resources when the program starts.  The script
# sees the constants of the headers in the global property
# QUILEX_RC_CONSTANT_HEADERS (the platform headers; a module that adds styles
# appends its header there), its own folder and INCLUDES for #include and
# resource files.  A bad script stops the build with "file:line: what is wrong".
# The target gets platform_resources.  A static library that carries resources
# must have its program call quilex_resources_<target>_<script name>() (extern
# "C", returns true) so that the linker keeps them.
function(quilex_add_resources)
  cmake_parse_arguments(R "" "TARGET" "RC;INCLUDES;DEFINES" ${ARGN})
  if(NOT R_TARGET OR NOT R_RC)
    message(FATAL_ERROR "quilex_add_resources needs TARGET and RC")
  endif()
  get_property(headers GLOBAL PROPERTY QUILEX_RC_CONSTANT_HEADERS)
  foreach(rc IN LISTS R_RC)
    get_filename_component(abs "${rc}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(stem "${rc}" NAME_WE)
    string(MAKE_C_IDENTIFIER "${R_TARGET}_${stem}" tag)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${tag}_rc.cpp")
    set(args)
    foreach(h IN LISTS headers)
      list(APPEND args -C "${h}")
    endforeach()
    foreach(d IN LISTS R_INCLUDES)
      get_filename_component(dabs "${d}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      list(APPEND args -I "${dabs}")
    endforeach()
    foreach(d IN LISTS R_DEFINES)
      list(APPEND args -D "${d}")
    endforeach()
    add_custom_command(
      OUTPUT "${out}"
      COMMAND quil-rc ${args} --tag "${tag}" --depfile "${out}.d" -o "${out}" "${abs}"
      DEPENDS quil-rc "${abs}" ${headers}
      DEPFILE "${out}.d"
      COMMENT "Compiling resources ${rc}"
      VERBATIM)
    target_sources(${R_TARGET} PRIVATE "${out}")
  endforeach()
  target_link_libraries(${R_TARGET} PRIVATE platform_resources)
endfunction()
