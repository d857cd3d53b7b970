# What "cmake --install" puts where (GNUInstallDirs), and the Debian package CPack makes of it
# (scripts/package.sh runs both). The tests and benchmarks are not installed.
# Installing (and so CPack) takes what is built already: scripts/package.sh builds the programs
# and the manual pages alone, not the tests and benchmarks as "all" would.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The site where the office publishes the program (its home page and the screenshot the software
# centres show) and the AppStream id made from it: set both for a real deployment.
set(QAKB_SITE "https://qakb.example.org" CACHE STRING "The program's web site (AppStream home page and screenshot)")
set(QAKB_APP_ID "org.example.qakb" CACHE STRING "The AppStream component id, the site's domain reversed")
set(QAKB_PACKAGE_MAINTAINER "qakb maintainers <qakb@example.org>" CACHE STRING "Maintainer field of the packages")

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
install(TARGETS qakb qakb-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging}/qakb.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/icons/qakb.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${packaging}/qakb.metainfo.xml.in ${PROJECT_BINARY_DIR}/packaging/${QAKB_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${QAKB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/bash-completion/qakb-admin DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian keeps a package's change log compressed beside its copyright.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nc ${packaging}/changelog > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${packaging}/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual pages, written in scdoc's plain-text form; the sections both share come from one file.
find_program(SCDOC_EXECUTABLE scdoc)
if(SCDOC_EXECUTABLE)
  set(pages)
  foreach(page qakb qakb-admin)
    set(out ${PROJECT_BINARY_DIR}/packaging/man/${page}.1.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${packaging}/man/${page}.1.scd -DSHARED=${packaging}/man/knowledge-base.scd
              -DSCDOC=${SCDOC_EXECUTABLE} -DOUTPUT=${out} -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
      DEPENDS ${packaging}/man/${page}.1.scd ${packaging}/man/knowledge-base.scd ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
      VERBATIM)
    list(APPEND pages ${out})
  endforeach()
  add_custom_target(manpages ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "scdoc not found: the manual pages are not made (apt-get install scdoc)")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qakb)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QAKB_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader and editor of a Persian religious Q&A knowledge base")
# CPack puts the summary first and indents these lines (an empty one becomes " .").
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "qakb shows a knowledge base of religious questions and answers in Persian:
a tree of subject branches, the questions of a branch and one question with
its answer. Readers search every question by its words, copy, save as RTF and
print; administrators add, edit, move and delete questions and branches.

The package holds the program qakb, the command-line tool qakb-admin and
their manual pages. A knowledge base for every user comes in a package of its
own (qakb-kb-NAME); without one, each user makes their own on the first start.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's plugins are loaded at run time, so dpkg-shlibdeps cannot see them: the SQLite driver and
# the X11 platform plugin are needed to start at all.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
# The team server's driver, the free Persian fonts that stand in for the named ones, and Qt's
# own dialogs in Persian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, fonts-farsiweb, fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY qakb)
include(CPack)
