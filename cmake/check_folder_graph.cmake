# The folder graph check: fails when a file of a portable folder includes a
# header of a folder that folder may not include. Run by the build (see
# QUILLON_FOLDER_GRAPH in CMakeLists.txt) as
#   cmake -DSOURCE_DIR=... -DGRAPH="kernel=platform|gl=kernel,platform|..."
#         [-DSTAMP=file] -P check_folder_graph.cmake
# Each entry names a folder and the folders it may include besides itself.
# Project includes are written from the source root ("kernel/os.h"), so the
# first part of the path names the folder.
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" entries "${GRAPH}")
set(failures "")
foreach(entry IN LISTS entries)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 folder)
  set(allowed "${folder}")
  list(LENGTH parts count)
  if(count GREATER 1)
    list(GET parts 1 deps)
    string(REPLACE "," ";" deps "${deps}")
    list(APPEND allowed ${deps})
  endif()
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/.*" "\\1" target "${line}")
      if(NOT target IN_LIST allowed)
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
        list(REMOVE_ITEM allowed "${folder}")
        string(REPLACE ";" " " may "${allowed}")
        string(APPEND failures "  ${name} includes ${target}/; ${folder}/ may include only: ${may}\n")
        list(APPEND allowed "${folder}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Backwards includes (the folder graph is in CMakeLists.txt):\n${failures}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
