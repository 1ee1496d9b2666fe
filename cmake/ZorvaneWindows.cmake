# SPDX-License-Identifier: MIT
# The Windows build (cmake/toolchain-mingw-w64.cmake): the batch converter
# alone, on the Qt-free libraries, packed by `cpack -G ZIP` as one folder
# with zorvane-convert.exe, the sample templates beside it (where it looks
# for them), the licence and a README.txt in Russian.

# Everything at the top of the folder, as a Windows user unpacks it.
set(CMAKE_INSTALL_BINDIR .)
include(GNUInstallDirs)
include(cmake/ZorvaneHelpers.cmake)
include(cmake/ZorvaneBinaries.cmake)
set(ZORVANE_BIN_DIR ${PROJECT_BINARY_DIR})

# CLI11 is headers alone; Debian ships them for the host, and the host's
# include folder must not reach the cross compiler, so only CLI/ is linked in.
set(cli11_root ${PROJECT_BINARY_DIR}/cli11-include)
file(MAKE_DIRECTORY ${cli11_root})
file(CREATE_LINK /usr/include/CLI ${cli11_root}/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${cli11_root})

add_subdirectory(src/engine)
add_subdirectory(src/detect)
add_subdirectory(src/platform/files)
add_subdirectory(src/cli)

# The samples as the Linux package ships them, the UTF-8 header in utf-8\.
install(FILES data/beg_ptrn.htm data/end_ptrn.htm DESTINATION . COMPONENT convert)
install(FILES data/utf-8/beg_ptrn.htm DESTINATION utf-8 COMPONENT convert)
# As Notepad reads them right: CRLF line ends, and a byte-order mark on the
# Russian README, which the sources, plain UTF-8, leave out.
string(ASCII 239 187 191 bom)
foreach(text "data/windows/README.txt|README.txt|${bom}" "LICENSE|LICENSE.txt|")
  string(REPLACE "|" ";" text "${text}")
  list(GET text 0 from)
  list(GET text 1 to)
  list(GET text 2 mark)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${from})
  file(READ ${from} content)
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${PROJECT_BINARY_DIR}/${to} "${mark}${content}")
  install(FILES ${PROJECT_BINARY_DIR}/${to} DESTINATION . COMPONENT convert)
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zorvane-convert)
set(CPACK_PACKAGE_VENDOR "The Zorvane developers")
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
