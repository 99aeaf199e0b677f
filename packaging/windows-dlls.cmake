# Run by the install step (windows-deploy.cmake): copies into KESTRIM_DLL_DESTINATION every DLL
# that KESTRIM_DLL_ROOTS (the programs and plugins) import, directly or through another DLL,
# and that is found in KESTRIM_DLL_DIRS. Import tables are read with objdump, and names are
# matched without regard to case, as Windows does (a program imports "QT6CORE.dll" as readily as
# "Qt6Core.dll", and a cross build's folders are case-sensitive). A name found in none of the
# folders is Windows' own (KERNEL32, USER32, …) and stays out.

cmake_policy(VERSION 3.25)

function(kestrim_imports file out)
  execute_process(COMMAND "${KESTRIM_OBJDUMP}" -p "${file}"
    OUTPUT_VARIABLE dump RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot read the import table of ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^DLL Name: " "" name "${line}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" name)
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Every DLL of the folders, by lower-case name.
set(known "")
foreach(dir IN LISTS KESTRIM_DLL_DIRS)
  file(GLOB dlls LIST_DIRECTORIES false "${dir}/*.dll" "${dir}/*.DLL")
  foreach(dll IN LISTS dlls)
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" name)
    string(MAKE_C_IDENTIFIER "${name}" key)
    if(NOT DEFINED found_${key})
      set(found_${key} "${dll}")
    endif()
  endforeach()
endforeach()

set(pending ${KESTRIM_DLL_ROOTS})
set(seen "")
set(copied "")
while(pending)
  list(POP_FRONT pending file)
  kestrim_imports("${file}" names)
  foreach(name IN LISTS names)
    if(name IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${name}")
    string(MAKE_C_IDENTIFIER "${name}" key)
    if(DEFINED found_${key})
      list(APPEND copied "${found_${key}}")
      list(APPEND pending "${found_${key}}")
    endif()
  endforeach()
endwhile()
file(INSTALL ${copied} DESTINATION "${KESTRIM_DLL_DESTINATION}")
