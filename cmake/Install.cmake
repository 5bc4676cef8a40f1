# What `cmake --install` puts beside the program, the way desktops look for it
# (freedesktop rules): the launcher in share/applications, the icon in the hicolor
# theme under the launcher's Icon name, the AppStream metainfo under the component
# id, and the manual page. The Debian package (debian/) installs the same tree.

set(KELVANTO_APP_ID org.kelvanto.chat)
set(KELVANTO_DESKTOP_ID kelvanto-chat) # also QApplication::desktopFileName in main.cpp

# AppStream wants web addresses for screenshots. The images are docs/screenshots/*.png;
# whoever publishes them sets this to where they are served. The default is a reserved
# name that never resolves, so nothing points at a host we do not run.
set(KELVANTO_SCREENSHOT_URL "https://kelvanto.invalid/screenshots" CACHE STRING
    "Web folder that serves connection-setup.png and chat.png, for the AppStream metainfo")

configure_file(${PROJECT_SOURCE_DIR}/packaging/${KELVANTO_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${KELVANTO_APP_ID}.metainfo.xml @ONLY)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${KELVANTO_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${KELVANTO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN ITEMS 16 32 128)
    install(FILES ${PROJECT_SOURCE_DIR}/app/pictures/network-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${KELVANTO_DESKTOP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/docs/kelvanto-chat.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
# The screenshots come with the end-to-end suite; install them once they are there.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/screenshots OPTIONAL
        FILES_MATCHING PATTERN connection-setup.png PATTERN chat.png)
