# veldrix_reproducible_gzip(INPUT OUTPUT): a build rule that writes OUTPUT as INPUT compressed with
# gzip -9n, which stores neither the file's name nor its time, so every build gives the same bytes.
# The caller makes a target depend on OUTPUT.
include_guard(GLOBAL)
find_program(VELDRIX_GZIP gzip)
if(NOT VELDRIX_GZIP)
  message(FATAL_ERROR "gzip compresses the man page and the package changelog: apt-get install gzip")
endif()

function(veldrix_reproducible_gzip input output)
  get_filename_component(staging ${output} DIRECTORY)
  string(REGEX REPLACE "\\.gz$" "" uncompressed ${output})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}
    COMMAND ${CMAKE_COMMAND} -E copy ${input} ${uncompressed}
    COMMAND ${VELDRIX_GZIP} -9nf ${uncompressed}
    DEPENDS ${input}
    VERBATIM)
endfunction()
