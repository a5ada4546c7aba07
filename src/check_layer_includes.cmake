# Run by the build (cmake -P) before App: the include views stop a wrong-way
# include in every file a layer compiles, and this check also covers headers that
# no source file of their own layer includes. An include "<folder>/..." of a
# source folder is allowed where that folder is the file's own or below it.
#   -DSRC=<src dir> -DMAP=<file setting PEXLO_VISIBLE_<folder> for every folder>
cmake_minimum_required(VERSION 3.25)
include(${MAP})
set(failures)
foreach(folder IN LISTS PEXLO_ALL_FOLDERS)
  file(GLOB_RECURSE files ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[A-Za-z0-9_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([A-Za-z0-9_]+)/.*" "\\1" reached "${line}")
      if(reached IN_LIST PEXLO_ALL_FOLDERS AND NOT reached IN_LIST PEXLO_VISIBLE_${folder})
        file(RELATIVE_PATH shown ${SRC} ${file})
        list(APPEND failures "src/${shown}: ${line} reaches a higher layer")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Wrong-way includes (see docs/architecture.md):\n${text}")
endif()
