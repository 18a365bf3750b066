# cpack (or the package target) builds a .deb of everything the install rules install, with the
# files Debian asks of a package beside them: the copyright file, the changelog and, for the static
# build, the lintian override. Those are the install component "debian", which only the package
# installs (cmake --install leaves them out). The package is lintian-clean (packaging/lintian_test.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veldrix)
set(CPACK_PACKAGE_VENDOR "The VELDRIX developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "report on, and patch, the header of Doom demo files")
set(CPACK_PACKAGE_DESCRIPTION
    "Prints an eleven-line report on the header of a Doom or Doom 2 demo recording
(.LMP): game, episode, mission, skill, switches, players and playing time, and
for the formats of later engines the format, the engine that recorded it and
its command line. -WARP writes a new map number into the header and -VIEW moves
the viewing player on; a refused run never changes the file.
.
Its second form reads any number of demos and folders of them without changing
a file: --stats adds to each report what the players' input shows (straferun
shares, turbo, presses, turns, pauses and saves, dsda-doom's signature),
--tics lists every tic's input, one line a player, and --json describes each
demo as one line of JSON.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The VELDRIX developers <veldrix@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Debian revision: the package's version is the project's, then "-1".
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# strip keeps the .comment section, the compiler's version text from every object linked in;
# a stripped install (the package's) drops it as well.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:veldrix>\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
# Every directory the package makes is 0755 and the control files are 0644 whatever the umask of
# the build; the installed files get 0644 (0755 the executable) from the install rules.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package holds every install rule's files and those of the "debian" component.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")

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

include(${PROJECT_SOURCE_DIR}/cmake/reproducible_gzip.cmake)
set(VELDRIX_DEBIAN_DIR ${PROJECT_BINARY_DIR}/packaging/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in
               ${VELDRIX_DEBIAN_DIR}/changelog.Debian @ONLY)
veldrix_reproducible_gzip(${VELDRIX_DEBIAN_DIR}/changelog.Debian
                          ${VELDRIX_DEBIAN_DIR}/installed/changelog.Debian.gz)
add_custom_target(veldrix_debian_changelog ALL
                  DEPENDS ${VELDRIX_DEBIAN_DIR}/installed/changelog.Debian.gz)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${VELDRIX_DEBIAN_DIR}/installed/changelog.Debian.gz
        DESTINATION share/doc/veldrix COMPONENT debian EXCLUDE_FROM_ALL)
# The lintian overrides; a build with VELDRIX_STATIC off links dynamically and leaves out the one
# for the static link (its first paragraph), which would otherwise be an unused override.
set(VELDRIX_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELDRIX_LINTIAN_OVERRIDES})
file(READ ${VELDRIX_LINTIAN_OVERRIDES} VELDRIX_OVERRIDES_TEXT)
if(NOT VELDRIX_STATIC)
  set(VELDRIX_STATIC_PARAGRAPH "#[^\n]*\n(#[^\n]*\n)*veldrix: statically-linked-binary[^\n]*\n(veldrix: [^\n]*\n)*\n")
  string(REGEX REPLACE "^${VELDRIX_STATIC_PARAGRAPH}" "" VELDRIX_DYNAMIC_OVERRIDES
         "${VELDRIX_OVERRIDES_TEXT}")
  if(VELDRIX_DYNAMIC_OVERRIDES STREQUAL VELDRIX_OVERRIDES_TEXT)
    message(FATAL_ERROR "packaging/lintian-overrides no longer starts with the static-link paragraph")
  endif()
  set(VELDRIX_OVERRIDES_TEXT "${VELDRIX_DYNAMIC_OVERRIDES}")
endif()
file(CONFIGURE OUTPUT ${VELDRIX_DEBIAN_DIR}/lintian-overrides CONTENT "${VELDRIX_OVERRIDES_TEXT}")
install(FILES ${VELDRIX_DEBIAN_DIR}/lintian-overrides
        DESTINATION share/lintian/overrides RENAME veldrix COMPONENT debian EXCLUDE_FROM_ALL)

include(CPack)
