# The Debian package (`make package`, or `cpack -G DEB` in the build folder): the installed
# layout of CMakeLists.txt under /usr, with the documents Debian wants in
# /usr/share/doc/orvanto, a compressed manual page, and dependencies computed from the shared
# libraries the program links, plus SDL_mixer, FluidSynth, the soundfont and the fonts it opens at run time.
set(ORVANTO_MAINTAINER "The Orvanto team <orvanto@users.noreply.github.com>"
    CACHE STRING "The package's maintainer, as Debian writes it: Name <address>")

# Debian keeps manual pages and changelogs compressed, without a time stamp in the gzip header
# so that the same sources give the same package.
configure_file(${CMAKE_SOURCE_DIR}/data/install/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
set(ORVANTO_MAN_GZ ${CMAKE_BINARY_DIR}/doc/orvanto.6.gz)
set(ORVANTO_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${ORVANTO_MAN_GZ}
                   COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/data/install/orvanto.6 > ${ORVANTO_MAN_GZ}
                   DEPENDS ${CMAKE_SOURCE_DIR}/data/install/orvanto.6 VERBATIM)
add_custom_command(OUTPUT ${ORVANTO_CHANGELOG_GZ}
                   COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/doc/changelog > ${ORVANTO_CHANGELOG_GZ}
                   DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog VERBATIM)
add_custom_target(orvanto_docs ALL DEPENDS ${ORVANTO_MAN_GZ} ${ORVANTO_CHANGELOG_GZ})

install(FILES ${ORVANTO_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/data/install/copyright ${CMAKE_SOURCE_DIR}/CREDITS ${ORVANTO_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvanto)
install(FILES ${CMAKE_SOURCE_DIR}/data/install/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME orvanto)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT ${ORVANTO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D arcade game with a comic story: fly to rescue the princess")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick one of two heroes and fly a vehicle with inertia through 18 tile worlds:\n"
    "walls, doors and keys, pick-ups, turrets, homing hunters, mines, magnets, a\n"
    "ticking bomb, ufos and a computer-flown rival. A story of pictures and captions\n"
    "plays between the worlds, in Dutch or English.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time (SDL_mixer and FluidSynth through dlopen, the others by path), so no
# shared library the program links names them; the versions are those of the first libraries
# with every function the game looks up (FluidSynth's pinned presets came in 2.2).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-mixer-2.0-0 (>= 2.0.4), libfluidsynth3 (>= 2.2.0), libogg0, libvorbis0a, libvorbisenc2, timgm6mb-soundfont, fonts-lato, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
