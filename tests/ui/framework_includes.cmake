# Fails when the framework, or the framework's tests, include a header of the
# program's tables (ui/resources/): the framework takes every table from the
# program that installs them.
file(GLOB sources ${ROOT}/ui/framework/*.h ${ROOT}/ui/framework/*.cpp)
foreach(name window_lifecycle_test messages_test commands_test doc_view_test dialogs_test
             profile_test bars_test print_test scroll_view_test test_app fixture_resources
             fixture_test_resources gui_test_util)
  file(GLOB test_files ${ROOT}/tests/ui/${name}.h ${ROOT}/tests/ui/${name}.cpp)
  list(APPEND sources ${test_files})
endforeach()
set(offenders "")
foreach(file ${sources})
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+[\"<]ui/resources/")
  if(includes)
    list(APPEND offenders "${file}")
  endif()
endforeach()
if(offenders)
  message(FATAL_ERROR "includes the program's tables: ${offenders}")
endif()
list(LENGTH sources count)
message(STATUS "${count} framework files include no program table")
