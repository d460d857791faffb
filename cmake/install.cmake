# What `cmake --install` puts in place and the package `cpack` builds from
# it: on Linux the Debian package (cmake/package-debian.cmake), for Windows
# the zip archive (cmake/package-windows.cmake).

# Packaging takes what was built; it never rebuilds the program under tests
# that may be running it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_PACKAGE_NAME veldin)
set(CPACK_PACKAGE_VENDOR "VELDIN")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "fetch mail from a POP3 server and write it to standard output")
set(CPACK_PACKAGE_DESCRIPTION
    "One run is one POP3 session (plain, implicit TLS or STLS) that prints the
message count, each header block, each message size or every whole message,
for scripts and batch jobs; failures are a fixed line and an exit code.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/package-windows.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/package-debian.cmake)
endif()
include(CPack)
