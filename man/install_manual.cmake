# Run by the install rule of man_page.cmake, as cmake --install or cpack runs it: makes the man page
# and the text manual for the prefix they are installed under, which may not be the prefix the
# build was configured with, and installs them (the page as share/man/man1/veldrix.1.gz, compressed
# with gzip -9n so that every install gives the same bytes, and the text manual as
# share/doc/veldrix/README). The VELDRIX_PAGE_* variables and veldrix_roff_path come from that
# rule.

function(veldrix_install_manual)
  foreach(folder DOCDIR MANDIR)
    if(IS_ABSOLUTE "${VELDRIX_PAGE_${folder}}")
      set(${folder} "${VELDRIX_PAGE_${folder}}")
    else()
      set(${folder} "${CMAKE_INSTALL_PREFIX}/${VELDRIX_PAGE_${folder}}")
    endif()
  endforeach()

  # The names configure_file fills into the page.
  set(PROJECT_VERSION "${VELDRIX_PAGE_VERSION}")
  veldrix_roff_path("${DOCDIR}" VELDRIX_DOC_DIR)
  # A folder of this install's own: two installs may run at once (the package tests do).
  string(RANDOM LENGTH 16 run)
  set(staging "${VELDRIX_PAGE_STAGING}/${run}")
  configure_file("${VELDRIX_PAGE_SOURCE}" "${staging}/veldrix.1" @ONLY)
  execute_process(COMMAND bash "${VELDRIX_PAGE_TEXT_SCRIPT}" "${staging}/veldrix.1"
                          "${staging}/README" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${VELDRIX_PAGE_GZIP}" -9nf "${staging}/veldrix.1"
                  COMMAND_ERROR_IS_FATAL ANY)

  file(INSTALL "${staging}/veldrix.1.gz" DESTINATION "${MANDIR}/man1")
  file(INSTALL "${staging}/README" DESTINATION "${DOCDIR}")
  file(REMOVE_RECURSE "${staging}")
endfunction()

veldrix_install_manual()
