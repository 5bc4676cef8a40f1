# Checks the Debian package that packaging/build-deb.sh left in PACKAGE_DIR: its file
# name, its control fields, and the tree it would install. Run with -P; takes
# PACKAGE_DIR beside what InstalledTree.cmake needs.
include(${CMAKE_CURRENT_LIST_DIR}/InstalledTree.cmake)

file(GLOB debs ${PACKAGE_DIR}/${PACKAGE}_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one ${PACKAGE} .deb in ${PACKAGE_DIR}, found: ${debs}")
endif()
get_filename_component(deb_name ${debs} NAME)
if(NOT deb_name MATCHES "^${PACKAGE}_${VERSION}_[a-z0-9]+\\.deb$")
    tree_fail("package file ${deb_name} is not ${PACKAGE}_${VERSION}_<arch>.deb")
endif()

function(control_field name out)
    execute_process(COMMAND dpkg-deb --field ${debs} ${name}
                    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

control_field(Package package)
control_field(Version version)
control_field(Section section)
control_field(Maintainer maintainer)
control_field(Recommends recommends)
control_field(Description description)
control_field(Depends depends)
message(STATUS "Depends: ${depends}")
if(NOT package STREQUAL PACKAGE OR NOT version STREQUAL VERSION OR NOT section STREQUAL "net")
    tree_fail("control: Package '${package}', Version '${version}', Section '${section}'")
endif()
if(NOT maintainer MATCHES "^[^<>@]+ <[^<>@ ]+@[^<>@ ]+\\.[a-z]+>$")
    tree_fail("control: Maintainer '${maintainer}' is not 'Name <address>'")
endif()
# The window's font (Arial, stood in for by Liberation Sans), the font of the
# characters that show as pictures, the font of Japanese and Chinese, Qt's own
# texts in the user's language, and the Wayland platform of Qt.
if(NOT recommends STREQUAL "fonts-freefont-ttf, fonts-liberation, fonts-wqy-microhei, qt6-translations-l10n, qt6-wayland")
    tree_fail("control: Recommends '${recommends}'")
endif()
# A summary line and a long description below it.
if(NOT description MATCHES "^[^\n]+\n .+")
    tree_fail("control: Description has no long part:\n${description}")
endif()
# Computed from the binary's libraries, so with the versions dpkg-shlibdeps derives.
foreach(library IN ITEMS libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6)
    string(REPLACE "+" "\\+" pattern "${library}")
    if(NOT depends MATCHES "(^|, )${pattern} \\(>= [^)]+\\)")
        tree_fail("control: Depends lacks a versioned ${library}: '${depends}'")
    endif()
endforeach()

set(root ${PACKAGE_DIR}/unpacked)
file(REMOVE_RECURSE ${root})
execute_process(COMMAND dpkg-deb --extract ${debs} ${root} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "dpkg-deb could not unpack ${debs}")
endif()
check_installed_tree(${root} ${SOURCE_DIR}/debian/copyright)
check_installed_tree_report("package ${deb_name}")
