# The man page and the plain-text manual, made from man/veldrix.1.in with the version given to
# project(). The page is installed compressed; the text manual, which the usage screen points to, is
# the page rendered by groff as ASCII text (man/text_manual.sh). The page names the folder the text
# manual and the JSON schema are installed in, so both are made twice: here for the prefix the build
# was configured with (the copies the tests check, which `man build/default/man/veldrix.1` reads),
# and again at install time for the prefix the files go under (cmake --install --prefix, or the
# /usr of the .deb), by man/install_manual.cmake.
include(${PROJECT_SOURCE_DIR}/cmake/reproducible_gzip.cmake)  # VELDRIX_GZIP

set(VELDRIX_MAN_PAGE ${PROJECT_BINARY_DIR}/man/veldrix.1)
set(VELDRIX_TEXT_MANUAL ${PROJECT_BINARY_DIR}/man/veldrix.txt)
include(${PROJECT_SOURCE_DIR}/man/roff_path.cmake)
veldrix_roff_path("${CMAKE_INSTALL_FULL_DOCDIR}" VELDRIX_DOC_DIR)
configure_file(${PROJECT_SOURCE_DIR}/man/veldrix.1.in ${VELDRIX_MAN_PAGE} @ONLY)

find_program(VELDRIX_GROFF groff)
if(NOT VELDRIX_GROFF)
  message(FATAL_ERROR "groff renders the text manual from the man page: apt-get install groff-base")
endif()
add_custom_command(
  OUTPUT ${VELDRIX_TEXT_MANUAL}
  COMMAND bash ${PROJECT_SOURCE_DIR}/man/text_manual.sh ${VELDRIX_MAN_PAGE} ${VELDRIX_TEXT_MANUAL}
  DEPENDS ${VELDRIX_MAN_PAGE} ${PROJECT_SOURCE_DIR}/man/text_manual.sh
  VERBATIM)
add_custom_target(veldrix_manual ALL DEPENDS ${VELDRIX_TEXT_MANUAL})

install(CODE "
  set(VELDRIX_PAGE_SOURCE \"${PROJECT_SOURCE_DIR}/man/veldrix.1.in\")
  set(VELDRIX_PAGE_VERSION \"${PROJECT_VERSION}\")
  set(VELDRIX_PAGE_STAGING \"${PROJECT_BINARY_DIR}/man/install\")
  set(VELDRIX_PAGE_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(VELDRIX_PAGE_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
  set(VELDRIX_PAGE_TEXT_SCRIPT \"${PROJECT_SOURCE_DIR}/man/text_manual.sh\")
  set(VELDRIX_PAGE_GZIP \"${VELDRIX_GZIP}\")
  include(\"${PROJECT_SOURCE_DIR}/man/roff_path.cmake\")
  include(\"${PROJECT_SOURCE_DIR}/man/install_manual.cmake\")")
