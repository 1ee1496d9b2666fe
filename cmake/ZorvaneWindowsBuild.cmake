# SPDX-License-Identifier: MIT
# zorvane-convert.exe, cross-built from the same sources as a second build
# (cmake/toolchain-mingw-w64.cmake) into build/windows, where `cpack` makes
# the .zip; the native build stays as it is.  Off without mingw-w64.
find_program(ZORVANE_MINGW_CXX x86_64-w64-mingw32-g++-posix)
set(windows_default OFF)
if(ZORVANE_MINGW_CXX AND NOT ZORVANE_SANITIZE AND NOT ZORVANE_BUILD_FUZZ)
  set(windows_default ON)
endif()
option(ZORVANE_BUILD_WINDOWS "Build zorvane-convert.exe into build/windows (needs mingw-w64)"
       ${windows_default})
if(NOT ZORVANE_BUILD_WINDOWS)
  message(STATUS "zorvane-convert.exe is not built (ZORVANE_BUILD_WINDOWS is off, or no mingw-w64)")
  return()
endif()

set(ZORVANE_WINDOWS_DIR ${PROJECT_BINARY_DIR}/windows)
include(ExternalProject)
ExternalProject_Add(zorvane_windows
  PREFIX ${PROJECT_BINARY_DIR}/windows-steps
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${ZORVANE_WINDOWS_DIR}
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G Ninja
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchain-mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANE_WERROR=${ZORVANE_WERROR}
  # The .zip is made with the .exe, so that what is tested is what ships.
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR>
        COMMAND ${CMAKE_COMMAND} -E chdir <BINARY_DIR> cpack -G ZIP -B <BINARY_DIR>/package
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE
  USES_TERMINAL_BUILD TRUE)

if(ZORVANE_BUILD_TESTS)
  add_subdirectory(tests/windows)
endif()
