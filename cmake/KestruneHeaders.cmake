# kestrune_library_headers(<target> [PUBLIC <headers...>])
# Include paths of a library whose sources name their headers from the
# repository root ("sdk/vmx_internal.h"), called from the library's folder.
# The library itself sees its own folder, through a link under the build
# tree, and of the rest of the tree only the public headers of what it links.
# Its users see only the headers listed PUBLIC (paths relative to the
# library's folder), each through a forwarding header under the build tree;
# a public header's own includes must be public too. Test suites reach
# internals through include paths of their own.
function(kestrune_library_headers target)
  cmake_parse_arguments(H "" "" "PUBLIC" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})

  set(own ${CMAKE_BINARY_DIR}/include-own/${target})
  get_filename_component(parent ${own}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${own}/${folder} SYMBOLIC)
  target_include_directories(${target} PRIVATE ${own})

  set(public ${CMAKE_BINARY_DIR}/include/${target})
  foreach(header ${H_PUBLIC})
    file(CONFIGURE OUTPUT ${public}/${folder}/${header}
         CONTENT "#include \"${CMAKE_CURRENT_SOURCE_DIR}/${header}\"\n")
  endforeach()
  target_include_directories(${target} INTERFACE ${public})
endfunction()
