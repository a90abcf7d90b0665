# Run by `cmake --install`: makes COMMLOG_LINK a relative symbolic link to
# COMMLOG_LINK_TARGET. Both are install paths, relative to the prefix unless
# absolute (/etc for a /usr prefix).
foreach(path COMMLOG_LINK COMMLOG_LINK_TARGET)
  if(NOT IS_ABSOLUTE "${${path}}")
    set(${path} "${CMAKE_INSTALL_PREFIX}/${${path}}")
  endif()
endforeach()
get_filename_component(link_dir "${COMMLOG_LINK}" DIRECTORY)
file(RELATIVE_PATH relative "${link_dir}" "${COMMLOG_LINK_TARGET}")
set(staged "$ENV{DESTDIR}${COMMLOG_LINK}")
message(STATUS "Installing: ${staged} -> ${relative}")
get_filename_component(staged_dir "${staged}" DIRECTORY)
file(MAKE_DIRECTORY "${staged_dir}")
file(CREATE_LINK "${relative}" "${staged}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${staged}")
