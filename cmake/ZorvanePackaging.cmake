# cpack -G DEB: one package with both programs and their data, installed
# under /usr.  dpkg-shlibdeps finds the libraries' packages; what is loaded
# at run time rather than linked is named here.
set(CPACK_PACKAGE_NAME zorvane)
set(CPACK_PACKAGE_VENDOR "Zorvane")
set(CPACK_PACKAGE_CONTACT "Zorvane maintainers <maintainers@zorvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cyrillic text to code-page-proof HTML")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Zorvane turns Cyrillic text (Windows-1251) into HTML that shows the same letters "
    "whatever code page the page is served in: every Russian letter becomes a numeric "
    "character reference. A window follows every keystroke; zorvane-convert converts "
    "files of any size in batch.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plugins (xcb, wayland) are loaded by Qt, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own dialogs in Russian; opening the help page in a browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
include(CPack)
