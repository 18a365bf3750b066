# The man page and the plain-text manual, made from man/veldrix.1.in with the version given to
# project(). The page is installed compressed; the text manual, which the usage screen points to, is
# the page rendered by groff as ASCII text (man/text_manual.sh).
include(${PROJECT_SOURCE_DIR}/cmake/reproducible_gzip.cmake)

set(VELDRIX_MAN_PAGE ${PROJECT_BINARY_DIR}/man/veldrix.1)
set(VELDRIX_MAN_PAGE_GZ ${PROJECT_BINARY_DIR}/man/installed/veldrix.1.gz)
set(VELDRIX_TEXT_MANUAL ${PROJECT_BINARY_DIR}/man/veldrix.txt)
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
veldrix_reproducible_gzip(${VELDRIX_MAN_PAGE} ${VELDRIX_MAN_PAGE_GZ})
add_custom_target(veldrix_manual ALL DEPENDS ${VELDRIX_TEXT_MANUAL} ${VELDRIX_MAN_PAGE_GZ})

install(FILES ${VELDRIX_MAN_PAGE_GZ} DESTINATION share/man/man1)
install(FILES ${VELDRIX_TEXT_MANUAL} DESTINATION share/doc/veldrix RENAME README)
