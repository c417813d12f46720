# Installation and the Debian package (scripts/package.sh): the till, its tools, a desktop entry
# and an icon. Installed programs cannot write beside themselves, so the till keeps its files in
# the user's data directory there (till/till_files.h).
include(GNUInstallDirs)

install(TARGETS zavro zavro_database zavro_sql RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zavro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zavro.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zavro)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR "Zavro")
set(CPACK_PACKAGE_CONTACT "Zavro <kassa@zavro.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Touch-screen till for cafés and restaurants, with its own database engine")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A Dutch touch-screen till: waiters, zones and tables, orders with big article buttons, receipts "
       "through a print preview, day closings; with the SQL shell zavro_sql and the database tool "
       "zavro_database for its single-file database.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The library packages the programs link against, found by dpkg-shlibdeps; what is loaded rather
# than linked (the fonts) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
