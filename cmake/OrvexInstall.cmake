# What `cmake --install` puts where (scripts/install.sh wraps it):
#   bin/                      the programs
#   lib/orvex/                every shared library of the project, private to it: the
#                             programs find them through RUNPATH $ORIGIN/../lib/orvex, the
#                             libraries each other (and the camera library its drivers, the
#                             platform library the simulator) beside themselves
#   share/applications/       the desktop entry, with the image types Orvex opens
#   share/icons/hicolor/      the program's icon, as SVG and PNG sizes
#   share/doc/orvex/          the manual Orvex7.pdf, where Help finds it from bin/
#   lib/udev/rules.d/         the rule that lets the logged-in user open the USB cameras
# A program or library that joins the project is installed by naming it below; names of
# targets that do not exist (yet) are skipped.
set(ORVEX_INSTALLED_PROGRAMS Orvex Flatfix)
set(ORVEX_INSTALLED_LIBRARIES
  orvex_platform
  orvex_sim
  QvVCamera
  QwXomII
  QwXav
  QvVMeasure
  QvDirectX
)
set(ORVEX_INSTALL_LIBRARY_FOLDER lib/orvex)

foreach(program ${ORVEX_INSTALLED_PROGRAMS})
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${ORVEX_INSTALL_LIBRARY_FOLDER}")
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()
foreach(library ${ORVEX_INSTALLED_LIBRARIES})
  if(TARGET ${library})
    set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${library} LIBRARY DESTINATION ${ORVEX_INSTALL_LIBRARY_FOLDER})
  endif()
endforeach()

if(TARGET Orvex)
  set(desktop ${PROJECT_SOURCE_DIR}/app/install)
  # The entry names the installed program by its full path, which is known only
  # once the prefix is (cmake --install --prefix may choose another).
  install(CODE "set(orvex_desktop_template \"${desktop}/orvex.desktop.in\")
set(orvex_desktop_entry \"${PROJECT_BINARY_DIR}/orvex.desktop\")")
  install(CODE [[
set(ORVEX_PROGRAM "${CMAKE_INSTALL_PREFIX}/bin/Orvex")
configure_file("${orvex_desktop_template}" "${orvex_desktop_entry}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
     FILES "${orvex_desktop_entry}")
]])
  install(FILES ${desktop}/icons/orvex.svg DESTINATION share/icons/hicolor/scalable/apps)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${desktop}/icons/orvex-${size}.png
      DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME orvex.png)
  endforeach()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/app/install/70-orvex-cameras.rules
  DESTINATION lib/udev/rules.d)
if(TARGET orvex_manual)
  get_target_property(manual orvex_manual ORVEX_MANUAL_PDF)
  install(FILES ${manual} DESTINATION share/doc/orvex)
endif()

# What scripts/run.sh and scripts/install.sh build: everything installed (the
# simulator among it, which the program loads when asked) and the manual, but
# none of the tests and benchmarks.
add_custom_target(orvex_program)
foreach(target ${ORVEX_INSTALLED_PROGRAMS} ${ORVEX_INSTALLED_LIBRARIES} orvex_manual)
  if(TARGET ${target})
    add_dependencies(orvex_program ${target})
  endif()
endforeach()
