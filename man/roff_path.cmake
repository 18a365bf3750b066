# veldrix_roff_path(PATH VARIABLE): PATH as roff text for the man page, in which a backslash and a
# minus sign stand for themselves (a bare "-" is a hyphen, which a UTF-8 rendering changes).
function(veldrix_roff_path path variable)
  string(REPLACE "\\" "\\e" path "${path}")
  string(REPLACE "-" "\\-" path "${path}")
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()
