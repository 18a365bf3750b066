# nlohmann's JSON for Modern C++ (Debian: nlohmann-json3-dev), header-only, for the tests and the
# JSON fuzzer, which read --json's output back with it; the tool itself does not use it. The same
# headers serve every build. A cross build searches only its own root, which holds none, so the
# host's are looked for outside it; and since the host's include folder also holds the host's C
# library, only nlohmann's own folder is put on the cross compiler's path, through a link in the
# build tree.
find_path(VELDRIX_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH)
if(NOT VELDRIX_NLOHMANN_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: apt-get install nlohmann-json3-dev")
endif()

add_library(veldrix_nlohmann_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
  set(VELDRIX_NLOHMANN_JSON_LINKED ${PROJECT_BINARY_DIR}/nlohmann_json)
  file(MAKE_DIRECTORY ${VELDRIX_NLOHMANN_JSON_LINKED})
  file(CREATE_LINK ${VELDRIX_NLOHMANN_JSON_INCLUDE}/nlohmann
       ${VELDRIX_NLOHMANN_JSON_LINKED}/nlohmann SYMBOLIC)
  target_include_directories(veldrix_nlohmann_json SYSTEM INTERFACE ${VELDRIX_NLOHMANN_JSON_LINKED})
else()
  target_include_directories(veldrix_nlohmann_json SYSTEM INTERFACE ${VELDRIX_NLOHMANN_JSON_INCLUDE})
endif()
