# cmake -DGRAPH=layer_graph.cmake -DSOURCE_DIR=<the repository> -P include_check.cmake
#
# The graph the build makes (GRAPH: the layers, and the layers each one may see) is the one below,
# so that a link that runs up or sideways fails here even though the probes, made from the build's
# graph, would follow it. Every folder of src/ is a layer of the graph, and every layer a folder. Every include in src/
# names the layer of what it includes ("demo/header_format.hpp"), one that the including file's
# layer may see; so does every include of a layer in the layers' folders of tests/ (tests/demo
# may include support/ too). No include climbs out of its folder with "..". Each wrong include is
# told with its file and line; any makes the check fail.
cmake_minimum_required(VERSION 3.20)
include(${GRAPH})

set(wrong "")

# What each layer may see: itself and every layer below it. console and json are siblings.
set(intended_layers common platform demo stats console json app)
set(intended_common common)
set(intended_platform platform common)
set(intended_demo demo platform common)
set(intended_stats stats demo platform common)
set(intended_console console stats demo platform common)
set(intended_json json stats demo platform common)
set(intended_app app console json stats demo platform common)

if(NOT VELDRIX_LAYERS STREQUAL intended_layers)
  list(JOIN VELDRIX_LAYERS ", " built)
  list(JOIN intended_layers ", " intended)
  string(APPEND wrong "the build makes the layers ${built}, not ${intended}\n")
endif()
foreach(layer IN LISTS intended_layers)
  set(built ${VELDRIX_LAYER_${layer}})
  set(intended ${intended_${layer}})
  list(SORT built)
  list(SORT intended)
  if(NOT built STREQUAL intended)
    list(JOIN built ", " built)
    list(JOIN intended ", " intended)
    string(APPEND wrong "the build lets ${layer} see ${built}, not ${intended}\n")
  endif()
endforeach()

file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${SOURCE_DIR}/src/${folder} AND NOT folder IN_LIST VELDRIX_LAYERS)
    string(APPEND wrong "src/${folder}/ is no layer of src/CMakeLists.txt\n")
  endif()
endforeach()

foreach(layer IN LISTS VELDRIX_LAYERS)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/src/${layer})
    string(APPEND wrong "the layer ${layer} has no folder src/${layer}/\n")
  endif()
  foreach(tree src tests)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
         ${SOURCE_DIR}/${tree}/${layer}/*.cpp ${SOURCE_DIR}/${tree}/${layer}/*.hpp
         ${SOURCE_DIR}/${tree}/${layer}/*.in)
    foreach(file IN LISTS files)
      file(STRINGS ${SOURCE_DIR}/${file} lines)
      set(number 0)
      foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"]")
          continue()
        endif()
        set(included ${CMAKE_MATCH_1})
        string(REGEX MATCH "^[^/]*" first "${included}")
        set(bad "")
        if(included MATCHES "(^|/)\\.\\.(/|$)")
          set(bad "climbs out of its folder")
        elseif(first IN_LIST VELDRIX_LAYERS)
          if(NOT first IN_LIST VELDRIX_LAYER_${layer})
            set(bad "is of ${first}, which ${layer} may not see")
          endif()
        elseif(tree STREQUAL "src" AND line MATCHES "\"")
          set(bad "names no layer")
        endif()
        if(bad)
          string(APPEND wrong "${file}:${number}: ${included} ${bad}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(wrong)
  message(FATAL_ERROR "includes against the layers (src/CMakeLists.txt):\n${wrong}")
endif()
