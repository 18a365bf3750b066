# GoogleTest for the Windows build: the installed GTest libraries are Linux ones, so the sources
# Debian ships in /usr/src/googletest are built with the cross compiler instead, and every later
# find_package(GTest) is answered by them.
include(FetchContent)
set(VELDRIX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows build")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
FetchContent_Declare(GTest SOURCE_DIR ${VELDRIX_GOOGLETEST_SOURCE} OVERRIDE_FIND_PACKAGE)
FetchContent_MakeAvailable(GTest)
# GoogleTest's own code is not held to this project's warning flags.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
