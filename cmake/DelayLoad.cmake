# Delay-load import libraries for the Windows program. A DLL linked through
# one is not loaded while the system starts the program but on the first
# call into it, by the program itself (platform/windows/LibrarySearch.cpp
# loads it from the system folder). So the program's entry runs before any
# DLL but kernel32 and the C runtime, and can first restrict where DLLs are
# looked for.
#
# dq_delay_load(<target> <dll>...) links <target> against such a library for
# each named DLL (without ".dll"). Each library is made at configure time
# from MinGW-w64's own import library of the DLL, its functions only (data
# cannot be imported late), and remade when that import library changes.
# Included once, from the top CMakeLists.txt, for Windows only.

find_program(DQ_DLLTOOL ${DQ_MINGW_PREFIX}-dlltool REQUIRED)
find_program(DQ_NM ${DQ_MINGW_PREFIX}-nm REQUIRED)
set(DQ_DELAY_LOAD_DIR ${PROJECT_BINARY_DIR}/delay-load)

function(dq_delay_load target)
  foreach(dll ${ARGN})
    set(library ${DQ_DELAY_LOAD_DIR}/lib${dll}_delay.a)
    if(NOT TARGET dq_delay_${dll})
      find_library(DQ_IMPORT_LIB_${dll} NAMES ${dll} REQUIRED)
      if(NOT EXISTS ${library} OR ${DQ_IMPORT_LIB_${dll}} IS_NEWER_THAN ${library})
        execute_process(COMMAND ${DQ_NM} --defined-only --format=posix ${DQ_IMPORT_LIB_${dll}}
                        OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
        # A function has a thunk, a text symbol of its own name; data has
        # only its __imp_ pointer.
        string(REGEX MATCHALL "(^|\n)[^ \n]+ T " thunks "${symbols}")
        list(TRANSFORM thunks REPLACE "^\n?([^ ]+) T $" "\\1")
        list(REMOVE_DUPLICATES thunks)
        list(JOIN thunks "\n" exports)
        file(WRITE ${DQ_DELAY_LOAD_DIR}/${dll}.def "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
        # dlltool names its symbols after the library's path as given: a
        # name without the folder keeps the build's folder out of the program.
        execute_process(COMMAND ${DQ_DLLTOOL} --input-def ${dll}.def --dllname ${dll}.dll
                                --output-delaylib lib${dll}_delay.a
                        WORKING_DIRECTORY ${DQ_DELAY_LOAD_DIR} COMMAND_ERROR_IS_FATAL ANY)
      endif()
      add_library(dq_delay_${dll} STATIC IMPORTED GLOBAL)
      set_target_properties(dq_delay_${dll} PROPERTIES IMPORTED_LOCATION ${library})
    endif()
    target_link_libraries(${target} PUBLIC dq_delay_${dll})
  endforeach()
endfunction()
