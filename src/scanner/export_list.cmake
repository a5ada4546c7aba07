# Writes a linker dynamic list (OUTPUT) of every symbol the shared library LIBRARY
# leaves undefined, read with NM.
execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(body "{\n")
foreach(line IN LISTS lines)
  # "name U" (posix format); versioned names (name@VERSION) belong to system libraries.
  if(line MATCHES "^([^ @]+) U")
    string(APPEND body "  ${CMAKE_MATCH_1};\n")
  endif()
endforeach()
string(APPEND body "};\n")
file(WRITE ${OUTPUT}.new "${body}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
