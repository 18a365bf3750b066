# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the -posix thread model, which
# std::thread and GoogleTest need) and runs the resulting programs under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELDRIX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELDRIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELDRIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VELDRIX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELDRIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program, the tests too, links statically: the .exe then needs no DLL beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# CTest runs the Windows test programs through Wine.
find_program(VELDRIX_WINE wine)
if(VELDRIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELDRIX_WINE})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
