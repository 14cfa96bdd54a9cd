# Installing the program as a desktop program, and the Debian package built from that.
#
# The program finds its built-in lessons in files/ under the working directory, so the
# executable goes to libexec and bin holds a launcher that starts it from share/zeltravin.
include(GNUInstallDirs)

set(ZELTRAVIN_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zeltravin)
set(ZELTRAVIN_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/zeltravin)
set(ZELTRAVIN_APP_ID ru.ormeld.Zeltravin)

install(TARGETS zeltravin RUNTIME DESTINATION ${ZELTRAVIN_PROGRAM_DIR})

# The launcher finds the rest relative to itself, so any prefix works.
file(RELATIVE_PATH ZELTRAVIN_DATA_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${ZELTRAVIN_DATA_DIR})
file(RELATIVE_PATH ZELTRAVIN_PROGRAM_FROM_BIN /${CMAKE_INSTALL_BINDIR}
     /${ZELTRAVIN_PROGRAM_DIR}/zeltravin)
configure_file(${PROJECT_SOURCE_DIR}/resources/linux/zeltravin.in
               ${PROJECT_BINARY_DIR}/launcher/zeltravin @ONLY)
install(PROGRAMS ${PROJECT_BINARY_DIR}/launcher/zeltravin DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/files/ DESTINATION ${ZELTRAVIN_DATA_DIR}/files)

set(ZELTRAVIN_LINUX ${PROJECT_SOURCE_DIR}/resources/linux)
install(FILES ${ZELTRAVIN_LINUX}/${ZELTRAVIN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZELTRAVIN_LINUX}/${ZELTRAVIN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The packed course's file type; the package manager's trigger updates the database.
install(FILES ${ZELTRAVIN_LINUX}/${ZELTRAVIN_APP_ID}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${ZELTRAVIN_APP_ID}.xml)
foreach(size 16 32 48 64 128 256)
    if(size EQUAL 32)
        set(icon ${PROJECT_SOURCE_DIR}/resources/images/mainicon.png)
    else()
        set(icon ${ZELTRAVIN_LINUX}/icons/zeltravin-${size}.png)
    endif()
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME zeltravin.png)
endforeach()

set(CPACK_PACKAGE_NAME zeltravin)
set(CPACK_PACKAGE_VENDOR "Ормелд")
set(CPACK_PACKAGE_CONTACT "Ормелд <ormeld@localhost>")
# No double quotes here: CPack writes the summary into the control file unescaped.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Зелтравин, электронное учебное пособие")
set(CPACK_PACKAGE_DESCRIPTION
    "Короткий курс о рабочих книгах и листах Microsoft Excel: девять уроков и проверочный тест.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The faces the windows ask for, or the ones that stand in for them, and the standard
# button texts in the system's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-wine, fonts-liberation, fonts-urw-base35, fonts-sjfonts, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
