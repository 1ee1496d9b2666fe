# SPDX-License-Identifier: MIT
# Warnings for our own targets only; Qt and GoogleTest headers stay quiet.
# (Qt's QT_NO_KEYWORDS and QT_NO_CONTEXTLESS_CONNECT come with Qt6::Core.)
function(zorvane_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${ZORVANE_WERROR}>:-Werror>)
endfunction()

# zorvane_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest executable, registered with CTest test by test.  Every test
# sees the shared fixtures (tests/support).
function(zorvane_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zorvane::test_support GTest::gtest
                                        GTest::gtest_main)
  zorvane_set_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# zorvane_add_qtest(<name> SOURCES <files...> LIBS <targets...>)
# A QtTest executable under the offscreen platform, one CTest test, with
# the shared fixtures.
function(zorvane_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zorvane::test_support Qt6::Test)
  zorvane_set_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# zorvane_add_library(<name> SOURCES <files...> [PUBLIC <targets...>] [PRIVATE <targets...>])
# The static library zorvane_<name>, also known as zorvane::<name>, from the
# sources of the current folder.  Whoever links it includes its headers by
# their path under src/ ("engine/run.h"), and sees no other folder's: the
# include root it gives holds one link, to this folder.
function(zorvane_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(target zorvane_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  add_library(zorvane::${name} ALIAS ${target})

  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  zorvane_include_as(${target} PUBLIC ${folder})

  target_compile_features(${target} PUBLIC cxx_std_20)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  zorvane_set_warnings(${target})
endfunction()

# zorvane_include_as(<target> <PUBLIC|INTERFACE> <path>)
# Whoever links target includes the current folder's headers as
# "<path>/name.h", and no other folder's: the include root it gives holds one
# link, to this folder.
function(zorvane_include_as target scope path)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/include)
  get_filename_component(parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${path} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()
