# What `cmake --install` puts in place, and the Debian package built from
# the same rules with `cpack -G DEB` (run in the build folder).
include(GNUInstallDirs)

# Packaging takes what was built; it never rebuilds the program under tests
# that may be running it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

configure_file(${CMAKE_SOURCE_DIR}/man/veldin.1.in ${CMAKE_BINARY_DIR}/veldin.1 @ONLY)

install(TARGETS veldin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/veldin.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/dist/veldin.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME veldin)

set(CPACK_PACKAGE_NAME veldin)
set(CPACK_PACKAGE_VENDOR "VELDIN")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "fetch mail from a POP3 server and write it to standard output")
set(CPACK_PACKAGE_DESCRIPTION
    "One run is one POP3 session (plain, implicit TLS or STLS) that prints the
message count, each header block, each message size or every whole message,
for scripts and batch jobs; failures are a fixed line and an exit code.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VELDIN developers <veldin@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
# libc and libssl come from the binary's own links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The system's trust store for certificates.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)
include(CPack)
