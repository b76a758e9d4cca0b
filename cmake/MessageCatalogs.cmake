# add_message_catalogs(TARGET name DOMAIN domain): one message catalog per language that
# po/LINGUAS lists, built from po/<language>.po with `msgfmt --check` (a faulty PO file fails
# the build) into <build>/share/locale/<language>/LC_MESSAGES/<domain>.mo, where a program
# run from the build tree finds it (sys::CatalogFolders), and installed under the system's
# locale folder. The target builds them all; a program that shows the texts depends on it.
function(add_message_catalogs)
  cmake_parse_arguments(C "" "TARGET;DOMAIN" "" ${ARGN})
  find_program(MSGFMT_EXECUTABLE msgfmt REQUIRED)
  file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS languages REGEX "^[^#]")
  set(catalogs "")
  foreach(language IN LISTS languages)
    string(STRIP "${language}" language)
    set(folder ${CMAKE_BINARY_DIR}/share/locale/${language}/LC_MESSAGES)
    set(catalog ${folder}/${C_DOMAIN}.mo)
    add_custom_command(OUTPUT ${catalog}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${MSGFMT_EXECUTABLE} --check -o ${catalog} ${CMAKE_SOURCE_DIR}/po/${language}.po
      DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po ${CMAKE_SOURCE_DIR}/po/LINGUAS
      COMMENT "msgfmt --check po/${language}.po")
    list(APPEND catalogs ${catalog})
    install(FILES ${catalog} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
  endforeach()
  add_custom_target(${C_TARGET} ALL DEPENDS ${catalogs})
endfunction()
