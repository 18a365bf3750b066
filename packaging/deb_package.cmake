# cpack (or the package target) builds a .deb of everything the install rules install.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veldrix)
set(CPACK_PACKAGE_VENDOR "The VELDRIX developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "report on, and patch, the header of Doom demo files")
set(CPACK_PACKAGE_DESCRIPTION
    "Prints an eleven-line report on the header of a Doom or Doom 2 demo recording
(.LMP): game, episode, mission, skill, switches, players and playing time.
-WARP writes a new map number into the header and -VIEW moves the viewing
player on.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The VELDRIX developers <veldrix@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)

find_program(VELDRIX_DPKG dpkg)
if(VELDRIX_DPKG)
  execute_process(COMMAND ${VELDRIX_DPKG} --print-architecture
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
# A static binary needs nothing; a dynamic one depends on the libraries it links.
if(NOT VELDRIX_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
