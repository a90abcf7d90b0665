# Run by CPack before it packs: makes the package usable from the system's
# own search paths while everything stays under /opt/commlog.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")

# The programs on the PATH. The links resolve to ${prefix}/bin, so the
# programs still find their data files and the plug-in from there.
file(MAKE_DIRECTORY "${root}/usr/bin")
foreach(program commlog-host commlog-dump)
  file(CREATE_LINK "${prefix}/bin/${program}" "${root}/usr/bin/${program}" SYMBOLIC)
endforeach()

# pkg-config: the file holds absolute paths, so a link serves.
set(pcdir "${root}/usr/lib/${CPACK_COMMLOG_MULTIARCH}/pkgconfig")
file(MAKE_DIRECTORY "${pcdir}")
file(CREATE_LINK "${prefix}/lib/pkgconfig/cominfo.pc" "${pcdir}/cominfo.pc" SYMBOLIC)

# find_package(cominfo) without CMAKE_PREFIX_PATH. Forwarding files, not
# links: the config finds its prefix from the directory it is read from.
set(cmakedir "${root}/usr/lib/${CPACK_COMMLOG_MULTIARCH}/cmake/cominfo")
foreach(file cominfoConfig.cmake cominfoConfigVersion.cmake)
  file(WRITE "${cmakedir}/${file}" "include(\"${prefix}/lib/cmake/cominfo/${file}\")\n")
endforeach()
