# SPDX-License-Identifier: MIT
# cmake -DSOURCE=web -DOUT=build/web -P make_page.cmake
# The page as the browser gets it: Chromium runs no module script by src from
# file://, so app.mjs goes inline into index.html; style.css goes beside it.
file(READ ${SOURCE}/index.html page)
file(READ ${SOURCE}/app.mjs module)
string(FIND "${module}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "app.mjs must not hold </script: it goes inline")
endif()
set(tag "<script type=\"module\" src=\"app.mjs\"></script>")
string(FIND "${page}" "${tag}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "index.html has no ${tag}")
endif()
string(REPLACE "${tag}" "<script type=\"module\">\n${module}</script>" page "${page}")
file(WRITE ${OUT}/index.html.tmp "${page}")
file(COPY_FILE ${OUT}/index.html.tmp ${OUT}/index.html ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}/index.html.tmp)
file(COPY_FILE ${SOURCE}/style.css ${OUT}/style.css ONLY_IF_DIFFERENT)
