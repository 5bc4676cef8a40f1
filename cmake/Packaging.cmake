# Desktop integration and the Debian package.
#
# `cmake --install` lays out the program the way desktops look for it (freedesktop
# rules): the launcher in share/applications, the icon in the hicolor theme under the
# launcher's Icon name, the AppStream metainfo under the component id. `make package`
# wraps the same install tree into a .deb with CPack.

set(KELVANTO_APP_ID org.kelvanto.chat)
set(KELVANTO_DESKTOP_ID kelvanto-chat) # also QApplication::desktopFileName in main.cpp

# AppStream wants web addresses for screenshots. The images are docs/screenshots/*.png;
# whoever publishes them sets this to where they are served. The default is a reserved
# name that never resolves, so nothing points at a host we do not run.
set(KELVANTO_SCREENSHOT_URL "https://kelvanto.invalid/screenshots" CACHE STRING
    "Web folder that serves connection-setup.png and chat.png, for the AppStream metainfo")
set(KELVANTO_PACKAGE_MAINTAINER "The Kelvanto Chat developers" CACHE STRING
    "Maintainer field of the Debian package, \"Name <address>\"")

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
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
# The screenshots come with the end-to-end suite; install them once they are there.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/screenshots OPTIONAL
        FILES_MATCHING PATTERN connection-setup.png PATTERN chat.png)

# ---- the Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvanto-chat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kelvanto Chat developers")
set(CPACK_PACKAGE_CONTACT "${KELVANTO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "private one-to-one text chat over a direct TCP connection")
set(CPACK_PACKAGE_DESCRIPTION
"Kelvanto Chat links two computers for a private text chat, with no chat
server in between: one copy of the program listens on a port, the other
connects to its address, and the two exchange lines of text and emoticons
marked with each side's screen name.

It keeps no files, no settings and no history. The chat is plain text, so
netcat at the other end can chat with it too.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # kelvanto-chat_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is what dpkg-shlibdeps finds the binary linked against; the xcb platform
# plugin that Qt loads at run time ships in libqt6gui6, which that already names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's font is Arial; Liberation Sans stands in for it with the same metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)

include(CPack)
