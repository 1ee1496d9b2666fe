# SPDX-License-Identifier: MIT
# cpack -G DEB: two packages from the one build, installed under /usr.
#   zorvane-convert  (component "convert"): the batch converter, its man page,
#                    its shell completions and the sample templates;
#   zorvane          (component "window"):  the window, its desktop entry,
#                    icons, metainfo, man page and help page.
# The window reads the same sample templates, so it depends on the converter's
# package of the same version; a server installs the converter alone.
# dpkg-shlibdeps finds the libraries' packages; what is loaded at run time
# rather than linked is named here.
set(CPACK_PACKAGE_NAME zorvane)
set(CPACK_PACKAGE_VENDOR "The Zorvane developers")
# A placeholder under the reserved domain "example" until the project has a
# public home; Debian wants a mail address here.
set(CPACK_PACKAGE_CONTACT "The Zorvane developers <maintainers@zorvane.example>")
# Each package's description carries its own first line (below).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL convert window)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not a native package: a Debian revision, changelog.Debian.gz beside the
# upstream changelog.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(ZORVANE_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SOURCE zorvane)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CONVERT_PACKAGE_NAME zorvane-convert)
set(CPACK_DEBIAN_CONVERT_PACKAGE_SECTION text)
# zorvane 1.0.0 was one package that held the batch converter too.
set(CPACK_DEBIAN_CONVERT_PACKAGE_BREAKS "zorvane (<< ${ZORVANE_DEBIAN_VERSION})")
set(CPACK_DEBIAN_CONVERT_PACKAGE_REPLACES "zorvane (<< ${ZORVANE_DEBIAN_VERSION})")
string(CONCAT CPACK_DEBIAN_CONVERT_DESCRIPTION
  "batch converter of Cyrillic text to HTML character references\n"
  "zorvane-convert turns Cyrillic text (Windows-1251, UTF-8 and other\n"
  "encodings) into HTML that shows the same letters whatever code page the\n"
  "page is served in: every Russian letter becomes a numeric character\n"
  "reference, and the characters that HTML reserves become named references.\n"
  "\n"
  "It reads files or standard input of any size in little memory, and can\n"
  "wrap the text as a paragraph or a list, add a header and a footer from\n"
  "template files, or write a PHP script of echo statements. It needs no\n"
  "graphical desktop.\n"
  "\n"
  "This package also holds the sample header and footer templates that the\n"
  "zorvane window uses.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME zorvane)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION text)
string(CONCAT CPACK_DEBIAN_WINDOW_DESCRIPTION
  "window that turns Cyrillic text into HTML character references\n"
  "Zorvane shows the text typed, pasted or opened in its left pane as HTML in\n"
  "its right pane, converted again at every keystroke. Every Russian letter\n"
  "becomes a numeric character reference, so the page shows the same letters\n"
  "whatever code page it is served in.\n"
  "\n"
  "Options let markup pass through, wrap the text as a paragraph or a list,\n"
  "add a header and a footer from template files, or write a PHP script of\n"
  "echo statements; they can be stored as defaults. The window and its help\n"
  "page are in Russian.\n"
  "\n"
  "The batch converter is in the package zorvane-convert.")
# The shared sample templates; the platform plugins (xcb, wayland), which Qt
# loads rather than links.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS
    "zorvane-convert (= ${ZORVANE_DEBIAN_VERSION}), qt6-qpa-plugins")
# Qt's own dialogs in Russian; opening the help page in a browser.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")

# What Debian wants in /usr/share/doc/<package> of each: the machine-readable
# copyright, the Debian changelog and the upstream one, both compressed
# without a name or time so that a rebuild gives the same bytes.
set(zorvane_doc_build ${PROJECT_BINARY_DIR}/debian-doc)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${zorvane_doc_build}/changelog.Debian
               @ONLY)
set(zorvane_doc_files ${PROJECT_SOURCE_DIR}/data/debian/copyright)
foreach(pair "changelog.Debian|${zorvane_doc_build}/changelog.Debian"
             "changelog|${PROJECT_SOURCE_DIR}/CHANGELOG")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  set(gz ${zorvane_doc_build}/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND gzip -9nc ${source} > ${gz}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND zorvane_doc_files ${gz})
endforeach()
add_custom_target(zorvane_debian_doc ALL DEPENDS ${zorvane_doc_files})
foreach(component convert window)
  string(TOUPPER ${component} upper)
  install(FILES ${zorvane_doc_files}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
          COMPONENT ${component})
endforeach()

include(CPack)
cpack_add_component(convert DISPLAY_NAME "zorvane-convert")
cpack_add_component(window DISPLAY_NAME "zorvane")
