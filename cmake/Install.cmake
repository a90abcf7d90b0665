# The install tree host developers consume, and the Debian package made of it.
#
# One relative layout under every prefix, because the reference host finds
# its language files and INI files beside itself and the plug-in in ../lib:
#   bin/              commlog-host, commlog-dump, lang/, filter_log.ini, commlog-host.ini
#   lib/              libcominfo.so.<contract>, cmake/cominfo/, pkgconfig/cominfo.pc
#   include/cominfo/  the contract headers
#   share/doc/commlog/  sdk.md and the example host's sources
include(CMakePackageConfigHelpers)

set(COMMLOG_INSTALL_CMAKEDIR lib/cmake/cominfo)
set(COMMLOG_INSTALL_DOCDIR share/doc/commlog)

# Hosts pick the plug-in by its soname, so the soname's number has to be the
# contract version their headers were written against.
file(STRINGS ${CMAKE_SOURCE_DIR}/interfaces/X7SDK.h commlog_contract_line
     REGEX "^#define COMMLOG_CONTRACT_VERSION [0-9]+$")
string(REGEX REPLACE "^.* " "" COMMLOG_CONTRACT_VERSION "${commlog_contract_line}")
get_target_property(commlog_soversion cominfo SOVERSION)
if(NOT COMMLOG_CONTRACT_VERSION STREQUAL commlog_soversion)
  message(FATAL_ERROR "libcominfo's SOVERSION (${commlog_soversion}) differs from "
                      "COMMLOG_CONTRACT_VERSION (${COMMLOG_CONTRACT_VERSION}) in interfaces/X7SDK.h")
endif()
set(COMMLOG_PLUGIN_NAME
    ${CMAKE_SHARED_LIBRARY_PREFIX}cominfo${CMAKE_SHARED_LIBRARY_SUFFIX}.${COMMLOG_CONTRACT_VERSION})
set(COMMLOG_PLUGIN_FILE lib/${COMMLOG_PLUGIN_NAME})

# The plug-in, the programs and the reference host's data files.
install(TARGETS cominfo LIBRARY DESTINATION lib)
install(TARGETS commlog-host commlog-dump RUNTIME DESTINATION bin)
# Every file of host/lang, as the build copies them beside the program.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/host/lang/ DESTINATION bin/lang)
install(FILES ${CMAKE_SOURCE_DIR}/host/filter_log.ini ${CMAKE_SOURCE_DIR}/host/commlog-host.ini
        DESTINATION bin)

# The contract headers, flat in include/cominfo (the headers include each
# other by bare name).
file(GLOB commlog_contract_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/interfaces/*.h)
install(FILES ${commlog_contract_headers}
        DESTINATION include/cominfo)

# CMake package: cominfo::headers from the project's interface target,
# cominfo::plugin and COMMLOG_PLUGIN_PATH made by the config file.
set_target_properties(commlog_interfaces PROPERTIES EXPORT_NAME headers)
install(TARGETS commlog_interfaces EXPORT cominfoTargets)
install(EXPORT cominfoTargets NAMESPACE cominfo:: DESTINATION ${COMMLOG_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/cominfoConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/cominfoConfig.cmake
  INSTALL_DESTINATION ${COMMLOG_INSTALL_CMAKEDIR}
  PATH_VARS COMMLOG_PLUGIN_FILE)
# A new major version is a new contract; the plug-in is built for one
# architecture, which the version file checks too.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/cominfoConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/cominfoConfig.cmake
              ${CMAKE_BINARY_DIR}/package/cominfoConfigVersion.cmake
        DESTINATION ${COMMLOG_INSTALL_CMAKEDIR})

# pkg-config: written at install time so that its prefix is the one really
# installed to (cmake --install --prefix, or the package's prefix under cpack).
install(CODE "
  set(COMMLOG_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(COMMLOG_PLUGIN_NAME \"${COMMLOG_PLUGIN_NAME}\")
  set(COMMLOG_CONTRACT_VERSION \"${COMMLOG_CONTRACT_VERSION}\")
  set(COMMLOG_VERSION \"${PROJECT_VERSION}\")
  set(commlog_pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/pkgconfig/cominfo.pc\")
  message(STATUS \"Installing: \${commlog_pc}\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/cominfo.pc.in\" \"\${commlog_pc}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${commlog_pc}\")
")

# What a host developer reads first, and the example they start from.
install(FILES ${CMAKE_SOURCE_DIR}/docs/sdk.md DESTINATION ${COMMLOG_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/examples/minimal-host/CMakeLists.txt
              ${CMAKE_SOURCE_DIR}/examples/minimal-host/main.cpp
        DESTINATION ${COMMLOG_INSTALL_DOCDIR}/examples/minimal-host)

# Debian package. /opt/commlog rather than /usr: the reference host keeps its
# data files beside the program and the plug-in reads filter_log.ini from
# the program's directory, which has no place in /usr/bin.
set(COMMLOG_PACKAGE_CONTACT "commlog maintainers <commlog@localhost>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME commlog)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${COMMLOG_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "communication-log plug-in for Qt hosts, with SDK and tools")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "libcominfo.so keeps a log of the packets crossing a host's comm channel and shows them in a log "
  "window. The package holds the plug-in, the host contract headers with a CMake package and a "
  "pkg-config file, the reference host commlog-host and the dump reader commlog-dump.")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/commlog)
# Stage through DESTDIR, so install-time code sees the real prefix; staged
# that way, CPack installs to CPACK_INSTALL_PREFIX.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The Qt runtime and C++ libraries come from what the binaries really link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The log window's default captions are Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
# Edited settings survive an upgrade.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/conffiles CONTENT
     "${CPACK_PACKAGING_INSTALL_PREFIX}/bin/commlog-host.ini\n${CPACK_PACKAGING_INSTALL_PREFIX}/bin/filter_log.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Links and forwarding files in /usr, so PATH, pkg-config and find_package
# see the package without being told about /opt/commlog.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageLinks.cmake)
set(CPACK_COMMLOG_MULTIARCH "${CMAKE_LIBRARY_ARCHITECTURE}")
include(CPack)
