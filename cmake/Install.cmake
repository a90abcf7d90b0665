# The install tree, laid out by GNUInstallDirs under any prefix (/usr for
# the Debian packages, $HOME/.local, /opt/...):
#   bin/                      commlog-dump; commlog-host, a link into the private directory
#   lib/<arch>/commlog/       commlog-host, the plug-in libcominfo.so.<contract>, lang/,
#                             and links to the two settings files in etc/
#   etc/commlog/              filter_log.ini, commlog-host.ini
#   include/commlog/          the contract headers
#   lib/<arch>/cmake/CommLog/ the CMake package (and cmake/cominfo/, its earlier name)
#   lib/<arch>/pkgconfig/     commlog.pc (and cominfo.pc)
#   share/man/man1/           commlog-host.1, commlog-dump.1
#   share/commlog-tools/      the sample dump of commlog-dump's manual page
#   share/doc/commlog/        the user documentation; sdk/ the host developer's part
#
# The host finds its language files and settings, and the plug-in finds
# filter_log.ini, in the directory of the running executable. That is the
# private directory, also when the host is started through bin/: the
# kernel's /proc/self/exe names the link's target.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(COMMLOG_PRIVATE_DIR ${CMAKE_INSTALL_LIBDIR}/commlog)
set(COMMLOG_CONF_DIR ${CMAKE_INSTALL_SYSCONFDIR}/commlog)
set(COMMLOG_SDK_DOCDIR ${CMAKE_INSTALL_DOCDIR}/sdk)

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

# The plug-in is loaded by path, never linked: it stays out of the linker's
# directories, and there is no libcominfo.so for a linker to find.
install(TARGETS cominfo LIBRARY DESTINATION ${COMMLOG_PRIVATE_DIR} NAMELINK_SKIP)
install(TARGETS commlog-host RUNTIME DESTINATION ${COMMLOG_PRIVATE_DIR})
install(TARGETS commlog-dump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/host/lang/en.lang ${CMAKE_SOURCE_DIR}/host/lang/zh.lang
        DESTINATION ${COMMLOG_PRIVATE_DIR}/lang)
install(FILES ${CMAKE_SOURCE_DIR}/host/filter_log.ini ${CMAKE_SOURCE_DIR}/host/commlog-host.ini
        DESTINATION ${COMMLOG_CONF_DIR})

# commlog_install_link(LINK TARGET): a relative symbolic link LINK -> TARGET,
# both install paths. Made when installing, with the prefix and DESTDIR of
# that install.
function(commlog_install_link link target)
  install(CODE "set(COMMLOG_LINK \"${link}\")
set(COMMLOG_LINK_TARGET \"${target}\")
include(\"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/InstallLink.cmake\")")
endfunction()
commlog_install_link(${CMAKE_INSTALL_BINDIR}/commlog-host ${COMMLOG_PRIVATE_DIR}/commlog-host)
commlog_install_link(${COMMLOG_PRIVATE_DIR}/filter_log.ini ${COMMLOG_CONF_DIR}/filter_log.ini)
commlog_install_link(${COMMLOG_PRIVATE_DIR}/commlog-host.ini ${COMMLOG_CONF_DIR}/commlog-host.ini)

# The contract headers, flat in include/commlog: they include each other by
# bare name, and hosts written against them include them so.
set(commlog_contract_headers
  CollectObject.h CommLog.h ObjectPool.h USysConfigInterface.h WindowMessage.h X7CommObject.h X7SDK.h
  i18n.h)
list(TRANSFORM commlog_contract_headers PREPEND ${CMAKE_SOURCE_DIR}/interfaces/)
install(FILES ${commlog_contract_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/commlog)

# CMake package, under its name CommLog and under cominfo, the name hosts
# built before used; both make the same targets in their own namespace.
foreach(package CommLog cominfo)
  set(COMMLOG_PACKAGE ${package})
  set(cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/${package})
  set(COMMLOG_PLUGIN_FILE ${COMMLOG_PRIVATE_DIR}/${COMMLOG_PLUGIN_NAME})
  set(COMMLOG_HEADER_DIR ${CMAKE_INSTALL_INCLUDEDIR}/commlog)
  configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/CommLogConfig.cmake.in
    ${CMAKE_BINARY_DIR}/package/${package}Config.cmake
    INSTALL_DESTINATION ${cmakedir}
    PATH_VARS COMMLOG_PLUGIN_FILE COMMLOG_HEADER_DIR)
  # A new major version is a new contract.
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/${package}ConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/package/${package}Config.cmake
                ${CMAKE_BINARY_DIR}/package/${package}ConfigVersion.cmake
          DESTINATION ${cmakedir})
endforeach()

# pkg-config: the file is made here with a placeholder for the prefix, which
# the install fills in (cmake --install --prefix); its other paths follow
# the prefix.
foreach(dir INCLUDEDIR LIBDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(COMMLOG_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(COMMLOG_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(COMMLOG_PC_PREFIX "@COMMLOG_INSTALL_PREFIX@")
set(COMMLOG_VERSION ${PROJECT_VERSION})
foreach(module commlog cominfo)
  set(COMMLOG_PC_NAME ${module})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/commlog.pc.in ${CMAKE_BINARY_DIR}/package/${module}.pc.in @ONLY)
  install(CODE "set(COMMLOG_PC_TEMPLATE \"${CMAKE_BINARY_DIR}/package/${module}.pc.in\")
set(COMMLOG_PC_FILE \"${CMAKE_INSTALL_LIBDIR}/pkgconfig/${module}.pc\")
include(\"${CMAKE_CURRENT_LIST_DIR}/InstallPkgConfig.cmake\")")
endforeach()

# The sample dump, also where commlog-dump's manual page finds it when the
# tools are installed alone; outside the documentation, which minimal
# systems leave out.
set(COMMLOG_TOOLS_DATADIR ${CMAKE_INSTALL_DATADIR}/commlog-tools)
set(COMMLOG_TOOLS_SAMPLE ${CMAKE_INSTALL_FULL_DATADIR}/commlog-tools/sample.dat)
install(FILES ${CMAKE_SOURCE_DIR}/examples/sample.dat DESTINATION ${COMMLOG_TOOLS_DATADIR})

# Manual pages, made from the scdoc sources beside each program.
find_program(COMMLOG_SCDOC scdoc REQUIRED)
set(commlog_man_pages)
foreach(page host/commlog-host.1 tools/commlog-dump.1)
  get_filename_component(name ${page} NAME)
  configure_file(${CMAKE_SOURCE_DIR}/${page}.scd ${CMAKE_BINARY_DIR}/man/${name}.scd @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${name}
    COMMAND ${COMMLOG_SCDOC} < ${CMAKE_BINARY_DIR}/man/${name}.scd > ${CMAKE_BINARY_DIR}/man/${name}
    DEPENDS ${CMAKE_BINARY_DIR}/man/${name}.scd
    COMMENT "Manual page ${name}")
  list(APPEND commlog_man_pages ${CMAKE_BINARY_DIR}/man/${name})
endforeach()
add_custom_target(commlog_man_pages ALL DEPENDS ${commlog_man_pages})
install(FILES ${commlog_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The user's documentation, and the host developer's with the example host.
# The checkout's README is about building; an installed system gets its own.
install(FILES ${CMAKE_SOURCE_DIR}/docs/installed/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/host-cli.md
              ${CMAKE_SOURCE_DIR}/docs/filter.md ${CMAKE_SOURCE_DIR}/docs/dump-format.md
              ${CMAKE_SOURCE_DIR}/docs/filter-language.md
              ${CMAKE_SOURCE_DIR}/docs/packet-format.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/sdk.md ${CMAKE_SOURCE_DIR}/docs/ARCHITECTURE.md
              ${CMAKE_SOURCE_DIR}/docs/packaging.md
        DESTINATION ${COMMLOG_SDK_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/examples/minimal-host/CMakeLists.txt
              ${CMAKE_SOURCE_DIR}/examples/minimal-host/main.cpp
        DESTINATION ${COMMLOG_SDK_DOCDIR}/examples/minimal-host)
install(FILES ${CMAKE_SOURCE_DIR}/examples/sample.dat DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
