# Installs the build into ROOT/usr, as DESTDIR=ROOT with prefix /usr would, and checks
# the tree. Run with -P; takes BUILD_DIR and ROOT beside what InstalledTree.cmake needs.
include(${CMAKE_CURRENT_LIST_DIR}/InstalledTree.cmake)

file(REMOVE_RECURSE ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${ROOT}/usr
                RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(failed)
    message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()

check_installed_tree(${ROOT} ${SOURCE_DIR}/LICENSE)
check_installed_tree_report("staged install in ${ROOT}")
