# Reads every #include "..." of the sources under SOURCE_DIR and fails when a
# folder includes a header of a folder that the layer order does not allow.
#   cmake -DSOURCE_DIR=<src> -DLAYERS=<layers> -P CheckIncludeOrder.cmake
# LAYERS lists the layers from the bottom up, separated by ",", the folders of
# one layer joined by "+": a folder may include its own headers and those of
# the layers below its own, nothing of its layer's other folders.
# Each platform's own folder (platform/posix/ and the like) is reached only
# from inside platform/, so that the rest of the tree is the same everywhere.

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
string(REPLACE "," ";" layers "${LAYERS}")
set(rank 0)
foreach(layer IN LISTS layers)
  string(REPLACE "+" ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    set(rank_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(SORT sources)
set(failures "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" from "${source}")
  if(NOT DEFINED rank_${from})
    string(APPEND failures "${source}: the folder ${from} has no place in the layer order\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    # A name without a folder is a header beside the source, in its own folder.
    if(NOT header MATCHES "/")
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" to "${header}")
    if(to STREQUAL "." OR to STREQUAL "..")
      string(APPEND failures "${source} includes ${header}: name the folder from src/, not a relative path\n")
    elseif(NOT DEFINED rank_${to})
      string(APPEND failures "${source} includes ${header}: the folder ${to} has no place in the layer order\n")
    elseif(NOT to STREQUAL from AND NOT rank_${to} LESS rank_${from})
      string(APPEND failures "${source} includes ${header}: ${to} is not below ${from} in the layer order\n")
    elseif(header MATCHES "^platform/[^/]+/" AND NOT from STREQUAL "platform")
      string(APPEND failures "${source} includes ${header}: only platform/ reaches a platform's own folder\n")
    endif()
  endforeach()
endforeach()

list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "No sources under ${SOURCE_DIR}")
endif()
if(failures)
  message(NOTICE "${failures}")
  message(FATAL_ERROR "Includes against the layer order ${LAYERS}")
endif()
message(STATUS "${count} sources follow the layer order ${LAYERS}")
