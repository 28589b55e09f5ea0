# The Debian packages, one per edition: frizzet-vst (Frizzet.so in /usr/lib/vst), frizzet-lv2 (the
# LV2 bundle in /usr/lib/lv2/Frizzet.lv2), frizzet-vst3 (the VST 3 bundle in
# /usr/lib/vst3/Frizzet.vst3) and, where it is built, frizzet-host (the tool in
# /usr/bin and its manual page), each with its copyright file. `cpack` in a build folder makes
# NAME_VERSION_ARCH.deb of each for the build's target. Dependencies are computed from each
# package's binaries by dpkg-shlibdeps, so a plug-in package needs only what its plug-in links:
# natively from the installed packages, in cross builds from unpacked copies of the target's own
# runtime packages and of frizzet-host's libraries (PackageProject.cmake.in), never from the cross
# toolchain's -cross packages.

install(TARGETS Frizzet LIBRARY DESTINATION lib/vst COMPONENT vst)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/frizzet-vst COMPONENT vst)
set(FRIZZET_PACKAGES vst)
if(FRIZZET_BUILD_LV2)
  install(TARGETS FrizzetLv2 LIBRARY DESTINATION lib/lv2/Frizzet.lv2 COMPONENT lv2)
  install(FILES ${FRIZZET_LV2_BUNDLE}/manifest.ttl ${FRIZZET_LV2_BUNDLE}/frizzet.ttl ${FRIZZET_LV2_BUNDLE}/presets.ttl
          DESTINATION lib/lv2/Frizzet.lv2 COMPONENT lv2)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/frizzet-lv2 COMPONENT lv2)
  list(APPEND FRIZZET_PACKAGES lv2)
endif()
install(TARGETS FrizzetVst3 LIBRARY DESTINATION lib/vst3/Frizzet.vst3/${FRIZZET_VST3_LIBRARY_FOLDER} COMPONENT vst3)
install(FILES ${FRIZZET_VST3_BUNDLE}/Contents/Resources/moduleinfo.json
        DESTINATION lib/vst3/Frizzet.vst3/Contents/Resources COMPONENT vst3)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/frizzet-vst3 COMPONENT vst3)
list(APPEND FRIZZET_PACKAGES vst3)
if(TARGET frizzet-host)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/frizzet-host COMPONENT host)
  list(APPEND FRIZZET_PACKAGES host)
endif()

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
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${FRIZZET_PACKAGES})
set(CPACK_PACKAGE_NAME frizzet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(FRIZZET_ABOUT
  " Frizzet cuts, repeats, reverses, stretches, slows down, crushes, distorts, gates,\n"
  " delays and shuffles audio in time with the host's tempo, driven by a step sequencer.\n")
string(REPLACE ";" "" FRIZZET_ABOUT "${FRIZZET_ABOUT}")
set(CPACK_DEBIAN_VST_PACKAGE_NAME frizzet-vst)
set(CPACK_DEBIAN_VST_DESCRIPTION "tempo-synced stutter and glitch effect (VST 2 plug-in)\n${FRIZZET_ABOUT}"
    " This package installs the VST 2 plug-in for Linux hosts in /usr/lib/vst.")
set(CPACK_DEBIAN_LV2_PACKAGE_NAME frizzet-lv2)
set(CPACK_DEBIAN_LV2_DESCRIPTION "tempo-synced stutter and glitch effect (LV2 plug-in)\n${FRIZZET_ABOUT}"
    " This package installs the LV2 plug-in bundle in /usr/lib/lv2.")
set(CPACK_DEBIAN_VST3_PACKAGE_NAME frizzet-vst3)
set(CPACK_DEBIAN_VST3_DESCRIPTION "tempo-synced stutter and glitch effect (VST 3 plug-in)\n${FRIZZET_ABOUT}"
    " This package installs the VST 3 plug-in bundle in /usr/lib/vst3.")
set(CPACK_DEBIAN_HOST_PACKAGE_NAME frizzet-host)
set(CPACK_DEBIAN_HOST_DESCRIPTION "offline host that renders audio through VST 2 plug-ins\n${FRIZZET_ABOUT}"
    " This package installs frizzet-host, which describes VST 2 plug-ins, renders audio files\n"
    " through them with a simulated transport, MIDI and automation, measures their cost and\n"
    " writes Frizzet's preset banks.")
foreach(component VST LV2 VST3 HOST)
  string(REPLACE ";" "" CPACK_DEBIAN_${component}_DESCRIPTION "${CPACK_DEBIAN_${component}_DESCRIPTION}")
  # They take over the files of the one package "frizzet" of earlier versions.
  set(CPACK_DEBIAN_${component}_PACKAGE_REPLACES "frizzet (<< 1.0.0-1~)")
  set(CPACK_DEBIAN_${component}_PACKAGE_BREAKS "frizzet (<< 1.0.0-1~)")
endforeach()
set(CPACK_PACKAGE_CONTACT "Frizzet developers <frizzet@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${FRIZZET_DEB_ARCH})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
# The binaries of each package, for dpkg-shlibdeps in cross builds; it reads the target
# architecture from the environment of the cpack run.
set(FRIZZET_VST_BINARIES ${CMAKE_BINARY_DIR}/Frizzet.so)
set(FRIZZET_LV2_BINARIES "")
if(FRIZZET_BUILD_LV2)
  set(FRIZZET_LV2_BINARIES ${FRIZZET_LV2_BUNDLE}/Frizzet.so)
endif()
set(FRIZZET_VST3_BINARIES ${FRIZZET_VST3_BUNDLE}/${FRIZZET_VST3_LIBRARY_FOLDER}/Frizzet.so)
set(FRIZZET_HOST_BINARIES "")
set(FRIZZET_TOOL_PACKAGES "")
if(TARGET frizzet-host)
  set(FRIZZET_HOST_BINARIES ${CMAKE_BINARY_DIR}/tools/frizzet-host)
  if(CMAKE_CROSSCOMPILING)
    set(FRIZZET_TOOL_PACKAGES ${FRIZZET_TARGET_LIBRARIES}/packages)
  endif()
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/PackageProject.cmake.in ${CMAKE_BINARY_DIR}/PackageProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/PackageProject.cmake)
# CPack gives a package with a library below /usr/lib maintainer scripts that run ldconfig; a
# plug-in is no library the loader looks up, and with a postrm dpkg -r would leave the package
# half there ("rc"). The packages are made again without them.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DropLdconfigScripts.cmake)
include(CPack)
