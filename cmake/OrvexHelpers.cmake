# Helpers shared by every folder's CMakeLists.txt.

# orvex_exact_math(target): image algorithms with exact expected results must not
# fuse multiply-adds or relax IEEE rules, so that results match on every machine.
function(orvex_exact_math target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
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
  if(T_WRAPPER)
    # A preloading wrapper comes before the AddressSanitizer runtime.
    set_tests_properties(${T_NAME} PROPERTIES
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::verify_asan_link_order=0")
  endif()
endfunction()
