# SPDX-License-Identifier: MIT
# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all): stack protector, fortified libc calls, read-only
# relocations bound at start, position-independent executables.  Only on
# Linux: the WebAssembly and Windows builds have linkers of their own.
option(ZORVANE_HARDENING "Build with Debian's hardening flags" ON)

if(ZORVANE_HARDENING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  # Fortification needs the optimiser, and hides calls from the sanitizers.
  if(NOT ZORVANE_SANITIZE AND NOT ZORVANE_BUILD_FUZZ)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# zorvane_install_program(<target> <component>)
# Installs an executable into bin/ with its package's component.  A stripping
# install (cpack) also drops the compiler's notes, as Debian's dh_strip does:
# strip leaves the .comment section in.
function(zorvane_install_program target component)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  if(CMAKE_OBJCOPY)
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>")
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"${installed}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()"
      COMPONENT ${component})
  endif()
endfunction()
