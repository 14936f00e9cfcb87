# cmake -DSRC=<file> -DDST=<file> [-DREAD_ONLY=ON] -P copy_if_missing.cmake
# Copies SRC to DST only when DST is missing, so that what the program wrote
# into its copy survives a rebuild. With READ_ONLY, DST is instead kept equal
# to SRC and readable only: the shipped defaults beside the program.
if(READ_ONLY)
  if(EXISTS "${DST}")
    file(SHA256 "${SRC}" want)
    file(SHA256 "${DST}" have)
    if(NOT want STREQUAL have)
      file(REMOVE "${DST}")
    endif()
  endif()
  if(NOT EXISTS "${DST}")
    file(COPY_FILE "${SRC}" "${DST}")
  endif()
  file(CHMOD "${DST}" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
elseif(NOT EXISTS "${DST}")
  configure_file("${SRC}" "${DST}" COPYONLY)
endif()
