# The Linux build: what `cmake --install` puts in place, and the Debian
# package built from the same rules with `cpack -G DEB` (run in the build
# folder).
include(GNUInstallDirs)

# Debian wants man pages and changelogs compressed as `gzip -9n` does it:
# the best compression, no file name and no time stamp inside.
function(veldin_gzip source target)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

configure_file(${CMAKE_SOURCE_DIR}/man/veldin.1.in ${CMAKE_BINARY_DIR}/veldin.1 @ONLY)
veldin_gzip(${CMAKE_BINARY_DIR}/veldin.1 ${CMAKE_BINARY_DIR}/veldin.1.gz)
veldin_gzip(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_BINARY_DIR}/changelog.gz)
veldin_gzip(${CMAKE_SOURCE_DIR}/dist/debian/changelog ${CMAKE_BINARY_DIR}/changelog.Debian.gz)

install(TARGETS veldin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/veldin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/dist/veldin.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME veldin)
install(FILES ${CMAKE_SOURCE_DIR}/dist/debian/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The packaging's own history belongs to the package alone.
install(FILES ${CMAKE_BINARY_DIR}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};veldin;Unspecified;/;${CMAKE_BINARY_DIR};veldin;debian;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's revision is that of the newest entry in its changelog.
file(STRINGS ${CMAKE_SOURCE_DIR}/dist/debian/changelog _veldin_deb_entry LIMIT_COUNT 1)
string(REGEX MATCH "-([^-)]+)\\)" _veldin_deb_revision "${_veldin_deb_entry}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_1})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VELDIN developers <veldin@veldin.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
# libc and libssl come from the binary's own links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The system's trust store for certificates.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)
