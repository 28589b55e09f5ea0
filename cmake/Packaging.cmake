# The Debian package: Frizzet.so in /usr/lib/vst, the LV2 bundle in /usr/lib/lv2/Frizzet.lv2,
# frizzet-host in /usr/bin where it is built, and the copyright file. `cpack` in a build folder makes frizzet_VERSION_ARCH.deb for the build's
# target. Dependencies are computed from the binaries by dpkg-shlibdeps: natively from the
# installed packages, in cross builds from unpacked copies of the target's own runtime packages
# (PackageProject.cmake.in), never from the cross toolchain's -cross packages.

install(TARGETS Frizzet LIBRARY DESTINATION lib/vst)
if(FRIZZET_BUILD_LV2)
  install(TARGETS FrizzetLv2 LIBRARY DESTINATION lib/lv2/Frizzet.lv2)
  install(FILES ${FRIZZET_LV2_BUNDLE}/manifest.ttl ${FRIZZET_LV2_BUNDLE}/frizzet.ttl ${FRIZZET_LV2_BUNDLE}/presets.ttl
          DESTINATION lib/lv2/Frizzet.lv2)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/frizzet)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(FRIZZET_DEB_ARCH arm64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm|armv7)")
  set(FRIZZET_DEB_ARCH armhf)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(FRIZZET_DEB_ARCH amd64)
else()
  set(FRIZZET_DEB_ARCH ${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME frizzet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tempo-synced stutter and glitch effect (VST 2 and LV2 plug-in)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Frizzet cuts, repeats, reverses, stretches, slows down, crushes, distorts, gates, delays\n"
  "and shuffles audio in time with the host's tempo, driven by a step sequencer. This\n"
  "package installs the VST 2 plug-in and the LV2 plug-in for Linux hosts and, where it is\n"
  "built, frizzet-host, an offline host that renders audio files through VST 2 plug-ins.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Frizzet developers <frizzet@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${FRIZZET_DEB_ARCH})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
# dpkg-shlibdeps reads the target architecture from the environment of the cpack run.
set(FRIZZET_PACKAGED_BINARIES ${CMAKE_BINARY_DIR}/Frizzet.so)
if(FRIZZET_BUILD_LV2)
  list(APPEND FRIZZET_PACKAGED_BINARIES ${FRIZZET_LV2_BUNDLE}/Frizzet.so)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/PackageProject.cmake.in ${CMAKE_BINARY_DIR}/PackageProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/PackageProject.cmake)
include(CPack)
