# Builds the Debian package into OUTPUT_DIR with the build's CPack configuration, checks
# its control fields, unpacks it and checks the tree it would install. Run with -P;
# takes CPACK, BUILD_DIR and OUTPUT_DIR beside what InstalledTree.cmake needs.
include(${CMAKE_CURRENT_LIST_DIR}/InstalledTree.cmake)

file(REMOVE_RECURSE ${OUTPUT_DIR})
execute_process(COMMAND ${CPACK} -G DEB -B ${OUTPUT_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(failed)
    message(FATAL_ERROR "cpack failed:\n${log}")
endif()

file(GLOB debs ${OUTPUT_DIR}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${OUTPUT_DIR}, found: ${debs}")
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
control_field(Recommends recommends)
control_field(Description description)
control_field(Depends depends)
message(STATUS "Depends: ${depends}")
if(NOT package STREQUAL PACKAGE OR NOT version STREQUAL VERSION OR NOT section STREQUAL "net")
    tree_fail("control: Package '${package}', Version '${version}', Section '${section}'")
endif()
if(NOT recommends STREQUAL "fonts-liberation")
    tree_fail("control: Recommends '${recommends}' is not fonts-liberation")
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

set(root ${OUTPUT_DIR}/unpacked)
execute_process(COMMAND dpkg-deb --extract ${debs} ${root} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "dpkg-deb could not unpack ${debs}")
endif()
check_installed_tree(${root})
check_installed_tree_report("package ${deb_name}")
