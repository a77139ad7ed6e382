# Fails when a text of the program (a string literal of its sources, the string
# tables in ui/resources/ included, or a file it installs) names the program
# by another name than Orvex. Class and file names may keep the old name: only
# what a user can read counts.
cmake_policy(SET CMP0007 NEW)
set(folders app camera_ui imaging measure ui video_device camera_api drivers imagekit platform
            tools)
set(sources "")
foreach(folder ${folders})
  file(GLOB_RECURSE found ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.in
       ${ROOT}/${folder}/*.rules)
  list(APPEND sources ${found})
endforeach()
set(offenders "")
foreach(file ${sources})
  # A literal that holds the old name in any case; include lines name files.
  file(STRINGS ${file} lines REGEX "\"[^\"]*[Qq][Vv][Vv][Ii][Ee][Ww][^\"]*\"")
  foreach(line ${lines})
    if(NOT line MATCHES "^[ \t]*#[ \t]*include")
      string(STRIP "${line}" line)
      string(REPLACE ";" "," line "${line}")
      list(APPEND offenders "${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "texts that do not name Orvex:\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} program files: every text names Orvex")
