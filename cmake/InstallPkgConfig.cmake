# Run by `cmake --install`: writes COMMLOG_PC_FILE (an install path) from
# COMMLOG_PC_TEMPLATE with the prefix of this install filled in.
if(NOT IS_ABSOLUTE "${COMMLOG_PC_FILE}")
  set(COMMLOG_PC_FILE "${CMAKE_INSTALL_PREFIX}/${COMMLOG_PC_FILE}")
endif()
set(COMMLOG_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(pc "$ENV{DESTDIR}${COMMLOG_PC_FILE}")
message(STATUS "Installing: ${pc}")
configure_file("${COMMLOG_PC_TEMPLATE}" "${pc}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${pc}")
