# cmake --install <build> --prefix P: the programs in P/bin beside the tables of data/bin, the data folders
# (sub, rxn, mcl, mci, lrn, tra, pic, html, ...) in P, and for the desktop P/share/applications (entries whose
# Exec lines name the installed programs), P/share/icons and the MIME types of ".tra" and ".kbf" in
# P/share/mime/packages. P/tmp is made where the installing user may write; where it cannot be written
# later, each user's programs fall back to a private folder of their own.
# karven_programs builds them all into the staged tree <build>/root/.
add_custom_target(karven_programs)
foreach(program karven-ms drafo rotasco kbfview)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
    add_dependencies(karven_programs ${program})
  endif()
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION . PATTERN "share" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/data/share/mime/packages/karven-ms.xml DESTINATION share/mime/packages)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/share/icons/ DESTINATION share/icons/hicolor/scalable/apps)
install(CODE "
  get_filename_component(karven_prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
  foreach(app karven-ms drafo rotasco kbfview)
    file(READ \"${CMAKE_SOURCE_DIR}/data/share/applications/\${app}.desktop.in\" entry)
    string(REPLACE \"@BINDIR@\" \"\${karven_prefix}/bin\" entry \"\${entry}\")
    string(REPLACE \"@ICONDIR@\" \"\${karven_prefix}/share/icons/hicolor/scalable/apps\" entry \"\${entry}\")
    set(target \"\$ENV{DESTDIR}\${karven_prefix}/share/applications/\${app}.desktop\")
    message(STATUS \"Installing: \${target}\")
    file(WRITE \"\${target}\" \"\${entry}\")
  endforeach()
  execute_process(COMMAND mkdir -p \"\$ENV{DESTDIR}\${karven_prefix}/tmp\" RESULT_VARIABLE karven_tmp ERROR_QUIET)
  if(NOT karven_tmp EQUAL 0)
    message(STATUS \"\${karven_prefix}/tmp cannot be made: each user's programs use a private folder\")
  endif()
")
