# Flags every build of the project gets, whatever the user passes: the
# hardening Debian's own packages get, and what makes two builds of the same
# sources byte for byte the same. Included once, from the top CMakeLists.txt.

# --- Hardening (Linux) -------------------------------------------------------
# As dpkg-buildflags' hardening=+all would make it: _FORTIFY_SOURCE=2 (which
# needs an optimised build), a strong stack protector, position-independent
# executables and full RELRO (relro, and now: every symbol bound at start, so
# the table of them can be read-only). A flag the user gave for the same thing
# (CXXFLAGS, LDFLAGS, CMAKE_CXX_FLAGS..., as a distribution's build hands its
# own) stands: ours is then left out, since it would come after the user's on
# the command line and win.
option(DQ_HARDEN "Harden the program as Debian's packages are, unless the user's flags say otherwise"
       ON)
if(DQ_HARDEN AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" dq_config)
  set(dq_user_compile_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${dq_config}}")
  set(dq_user_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${dq_config}}")

  if(NOT dq_user_compile_flags MATCHES "_FORTIFY_SOURCE")
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endif()
  if(NOT dq_user_compile_flags MATCHES "-f(no-)?stack-protector")
    add_compile_options(-fstack-protector-strong)
  endif()
  if(NOT "${dq_user_compile_flags} ${dq_user_link_flags}" MATCHES "-f(no-)?(pie|PIE)|-no-pie")
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  endif()
  if(NOT dq_user_link_flags MATCHES "relro")
    add_link_options(LINKER:-z,relro)
  endif()
  if(NOT dq_user_link_flags MATCHES "-z,(now|lazy)|-z (now|lazy)")
    add_link_options(LINKER:-z,now)
  endif()
endif()

# --- Reproducible builds -----------------------------------------------------
# Every date a build writes (the package's and the zip's file times, the
# Windows program's time stamp) is the date of the last commit, or, outside a
# git checkout, the date of the release in resources/changelog.in; a
# SOURCE_DATE_EPOCH the user sets stands over both. DQ_SOURCE_DATE_EPOCH holds
# it for the rules that write those files.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(DQ_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE DQ_SOURCE_DATE_EPOCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE dq_git_result)
    if(NOT dq_git_result EQUAL 0)
      set(DQ_SOURCE_DATE_EPOCH "")
    endif()
  endif()
  if(NOT DQ_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(STRINGS ${PROJECT_SOURCE_DIR}/resources/changelog.in dq_trailer REGEX "^ -- ")
    string(REGEX REPLACE "^.*>  " "" dq_release_date "${dq_trailer}")
    execute_process(COMMAND date -u -d "${dq_release_date}" +%s OUTPUT_VARIABLE DQ_SOURCE_DATE_EPOCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
endif()
message(STATUS "Dates in the build's output: ${DQ_SOURCE_DATE_EPOCH} (SOURCE_DATE_EPOCH)")

# The folders a build runs in never reach its output: the paths in __FILE__
# and in the object files' file symbols are written relative to the sources.
# Builds with debug information keep the real paths, which debuggers need.
foreach(dq_folder ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  add_compile_options($<$<CONFIG:Release,MinSizeRel>:-ffile-prefix-map=${dq_folder}/=>)
endforeach()
if(WIN32)
  # MinGW-w64's linker writes SOURCE_DATE_EPOCH as the program's time stamp.
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${DQ_SOURCE_DATE_EPOCH})
endif()
