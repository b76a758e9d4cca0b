# cmake -DLIBRARY=lib.so -DHEADER=api.h -DMARK=API_MACRO -DNM=nm -P CheckExports.cmake
#
# Fails unless the library's dynamic symbol table defines exactly the functions that the header
# declares with MARK at the start of a line: a missing one breaks the programs that look it up
# by name, and an extra one (a C++ template instance of a static library linked in, say) can
# bind another library's calls to ours.
foreach(var LIBRARY HEADER MARK NM)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckExports: ${var} not given")
  endif()
endforeach()

file(READ ${HEADER} header)
string(REGEX MATCHALL "\n${MARK} [^;(]*[ *]([A-Za-z_][A-Za-z0-9_]*)[ ]*\\(" declarations "${header}")
set(declared)
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE ".*[ *]([A-Za-z_][A-Za-z0-9_]*)[ ]*\\($" "\\1" name "${declaration}")
  list(APPEND declared ${name})
endforeach()
list(SORT declared)
if(NOT declared)
  message(FATAL_ERROR "CheckExports: ${HEADER} declares nothing marked ${MARK}")
endif()

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "CheckExports: ${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${table}")
set(exported)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* ([^ ]+)$" "\\1" name "${line}")
  list(APPEND exported ${name})
endforeach()
list(SORT exported)

if(NOT exported STREQUAL declared)
  set(extra ${exported})
  list(REMOVE_ITEM extra ${declared})
  set(missing ${declared})
  list(REMOVE_ITEM missing ${exported})
  message(FATAL_ERROR "CheckExports: ${LIBRARY}\n  exported but not declared: ${extra}\n  declared but not exported: ${missing}")
endif()
message(STATUS "${LIBRARY}: exports exactly ${declared}")
