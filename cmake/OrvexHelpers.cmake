# Helpers shared by every folder's CMakeLists.txt.

# orvex_exact_math(target): image algorithms with exact expected results must not
# fuse multiply-adds or relax IEEE rules, so that results match on every machine.
function(orvex_exact_math target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()

# Test programs are glue around the libraries, which keep their optimisation:
# optimising the tests' own code took half of a cold build and bought no
# measurable test time.
set(ORVEX_TEST_COMPILE_OPTIONS -O0)

# orvex_add_library(name [STATIC|SHARED|OBJECT] sources...): one of the
# project's libraries. Its headers, like every header here, are included by
# their path from the source root ("camera_ui/core/bayer.h"), so the path says
# which library a header belongs to.
function(orvex_add_library name)
  add_library(${name} ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# orvex_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [GUI] [OWN_MAIN]
#                [WRAPPER program])
# One GoogleTest executable, registered with CTest. Every test runs with its own
# XDG config, data and runtime folders, emptied before each run (run_test.sh),
# so tests run in parallel and never touch the user's files; the current folder
# is that home. GUI tests run on Qt's offscreen platform. Labels: "gui" for widget
# tests, "threaded" for tests that the ThreadSanitizer stage runs.
# WRAPPER starts the test through a program (e.g. umockdev-wrapper, which
# preloads its device test bed).
function(orvex_add_test)
  cmake_parse_arguments(T "GUI;OWN_MAIN" "NAME;WRAPPER" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_compile_options(${T_NAME} PRIVATE ${ORVEX_TEST_COMPILE_OPTIONS})
  # One unit per test program (a batch of its files): the GoogleTest and Qt
  # templates each file instantiates are compiled once, not once per file.
  set_property(TARGET ${T_NAME} PROPERTY UNITY_BUILD ON)
  set_property(TARGET ${T_NAME} PROPERTY ORVEX_TEST ON)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  add_test(NAME ${T_NAME} COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/run_test.sh
    ${CMAKE_CURRENT_BINARY_DIR}/home/${T_NAME} ${T_WRAPPER} $<TARGET_FILE:${T_NAME}>)
  set(labels ${T_LABELS})
  if(T_GUI)
    list(APPEND labels gui)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}" TIMEOUT 600)
  set(environment "")
  if(T_WRAPPER)
    # A preloading wrapper comes before the AddressSanitizer runtime.
    list(APPEND environment "ASAN_OPTIONS=string_append::verify_asan_link_order=0")
  endif()
  if("address" IN_LIST ORVEX_SANITIZE)
    # Leaks of the system's font library are not the program's.
    list(APPEND environment
      "LSAN_OPTIONS=string_append::suppressions=${PROJECT_SOURCE_DIR}/cmake/fontconfig_leaks.supp")
  endif()
  if(environment)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT_MODIFICATION "${environment}")
  endif()
endfunction()

# Precompiled headers. Parsing the Qt and GoogleTest headers is most of what a
# Qt or test translation unit costs to compile. Every library or program that
# uses Qt, directly or through what it links, shares one made once with the
# options they have in common; every test program shares one of two made once
# (with or without Qt). A target with an optimisation level of its own makes
# its own when it has enough sources to repay it. Called once, after every
# folder has added its targets, so new targets need nothing.
set(ORVEX_STD_PCH_HEADERS
  <algorithm> <cstdint> <functional> <map> <memory> <optional> <string> <string_view>
  <vector>)
set(ORVEX_QT_PCH_HEADERS
  <QtCore/QString> <QtCore/QTimer> <QtGui/QAction> <QtGui/QKeyEvent> <QtGui/QMouseEvent>
  <QtGui/QPainter> <QtWidgets/QApplication> <QtWidgets/QWidget>)
set(ORVEX_TEST_PCH_HEADERS <gmock/gmock.h> <gtest/gtest.h>)
set(ORVEX_QT_PCH_MIN_SOURCES 3)

# Whether `target` reaches Qt through its link libraries.
function(_orvex_uses_qt target result)
  get_property(known GLOBAL PROPERTY _ORVEX_QT_${target} SET)
  if(known)
    get_property(answer GLOBAL PROPERTY _ORVEX_QT_${target})
    set(${result} ${answer} PARENT_SCOPE)
    return()
  endif()
  set(answer OFF)
  get_target_property(type ${target} TYPE)
  set(links "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
  foreach(link IN LISTS links interface_links)
    if(link MATCHES "^Qt6::")
      set(answer ON)
    elseif(TARGET ${link})
      get_target_property(imported ${link} IMPORTED)
      if(NOT imported)
        _orvex_uses_qt(${link} linked)
        if(linked)
          set(answer ON)
        endif()
      endif()
    endif()
    if(answer)
      break()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY _ORVEX_QT_${target} ${answer})
  set(${result} ${answer} PARENT_SCOPE)
endfunction()

# Every library `target` links, directly or through what it links (a static
# library's private links count: they end up in whatever links it).
function(_orvex_link_closure target result)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link MATCHES "-NOTFOUND$" OR link IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${link})
      if(TARGET ${link})
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported)
          list(APPEND pending ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${result} ${seen} PARENT_SCOPE)
endfunction()

# orvex_forbid_links(<target> <name>...): the configure stops when <target>
# reaches one of the names through its links; a name ending in "::" stands
# for every target of that namespace ("Qt6::"). One added link line can pull a
# whole stack under a library that is meant to stand without it.
function(orvex_forbid_links target)
  if(NOT TARGET ${target})
    return()
  endif()
  _orvex_link_closure(${target} closure)
  foreach(link IN LISTS closure)
    foreach(name IN LISTS ARGN)
      string(FIND "${link}" "${name}" at)
      if(link STREQUAL name OR (name MATCHES "::$" AND at EQUAL 0))
        message(FATAL_ERROR "${target} links ${link}, which it must stand without")
      endif()
    endforeach()
  endforeach()
endfunction()

function(_orvex_targets_in dir result)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _orvex_targets_in(${subdir} more)
    list(APPEND targets ${more})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

# A program never run, whose precompiled header the test programs reuse: it
# is compiled with the options a test program has.
function(_orvex_test_pch_host name)
  set(source ${PROJECT_BINARY_DIR}/${name}.cpp)
  # Written only when missing or changed, so that a configure rebuilds nothing.
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  add_executable(${name} EXCLUDE_FROM_ALL ${source})
  target_compile_options(${name} PRIVATE ${ORVEX_TEST_COMPILE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock Threads::Threads)
endfunction()

function(orvex_precompile_headers)
  _orvex_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    _orvex_uses_qt(${target} uses_qt)
    get_target_property(is_test ${target} ORVEX_TEST)
    if(is_test)
      # Qt asks its users for position-independent code, which a header
      # precompiled for a plain test program does not match.
      if(uses_qt)
        set(host orvex_qt_test_pch)
      else()
        set(host orvex_test_pch)
      endif()
      if(NOT TARGET ${host})
        if(uses_qt)
          # Core alone: a header precompiled with a macro (QT_WIDGETS_LIB
          # ...) that a user lacks is refused, one the user adds is not.
          find_package(Qt6 REQUIRED COMPONENTS Core)
          _orvex_test_pch_host(${host} Qt6::Core)
          target_precompile_headers(${host} PRIVATE
            ${ORVEX_STD_PCH_HEADERS} ${ORVEX_QT_PCH_HEADERS} ${ORVEX_TEST_PCH_HEADERS})
        else()
          _orvex_test_pch_host(${host})
          target_precompile_headers(${host} PRIVATE
            ${ORVEX_STD_PCH_HEADERS} ${ORVEX_TEST_PCH_HEADERS})
        endif()
      endif()
      target_precompile_headers(${target} REUSE_FROM ${host})
      continue()
    endif()
    if(NOT uses_qt)
      continue()
    endif()
    # A precompiled header is refused by a unit compiled at another
    # optimisation level.
    get_target_property(options ${target} COMPILE_OPTIONS)
    list(FILTER options INCLUDE REGEX "^-O")
    if(NOT options)
      _orvex_qt_pch_host()
      target_precompile_headers(${target} REUSE_FROM orvex_qt_pch)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count GREATER_EQUAL ORVEX_QT_PCH_MIN_SOURCES)
      target_precompile_headers(${target} PRIVATE ${ORVEX_STD_PCH_HEADERS} ${ORVEX_QT_PCH_HEADERS})
    endif()
  endforeach()
endfunction()

# A library never linked, whose precompiled header the Qt libraries and
# programs reuse: compiled with the options they all have (Qt's
# position-independent code is the last word on every one of them).
function(_orvex_qt_pch_host)
  if(TARGET orvex_qt_pch)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/orvex_qt_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The host of the shared precompiled header.\n")
  add_library(orvex_qt_pch STATIC EXCLUDE_FROM_ALL ${source})
  # Core alone, as for the test programs' header.
  find_package(Qt6 REQUIRED COMPONENTS Core)
  target_link_libraries(orvex_qt_pch PRIVATE Qt6::Core)
  target_precompile_headers(orvex_qt_pch PRIVATE ${ORVEX_STD_PCH_HEADERS} ${ORVEX_QT_PCH_HEADERS})
endfunction()
