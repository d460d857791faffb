# The Windows build: veldin-VERSION-win64.zip, built by `cpack` in the build
# folder (the preset windows-package does it all). One folder holds the
# program (stripped by CPACK_STRIP_FILES), README.txt, veldin.ini.sample and
# LICENSE.txt; the text files get the CR LF line ends Windows' editors and
# profile reader expect.

# README.txt is the section "On Windows" of README.md under a short title,
# so the two never tell a Windows user different things.
file(READ ${CMAKE_SOURCE_DIR}/README.md _veldin_readme)
string(FIND "${_veldin_readme}" "\n## On Windows\n" _veldin_start)
if(_veldin_start EQUAL -1)
  message(FATAL_ERROR "README.md has no section \"## On Windows\" for README.txt")
endif()
math(EXPR _veldin_start "${_veldin_start} + 1")
string(SUBSTRING "${_veldin_readme}" ${_veldin_start} -1 _veldin_rest)
string(FIND "${_veldin_rest}" "\n## " _veldin_end)
string(SUBSTRING "${_veldin_rest}" 0 ${_veldin_end} VELDIN_WINDOWS_SECTION)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/dist/windows/README.txt.in)

file(READ ${CMAKE_SOURCE_DIR}/dist/windows/README.txt.in _veldin_readme_txt)
string(CONFIGURE "${_veldin_readme_txt}" _veldin_readme_txt @ONLY)
string(REPLACE "\n" "\r\n" _veldin_readme_txt "${_veldin_readme_txt}")
file(WRITE ${CMAKE_BINARY_DIR}/README.txt "${_veldin_readme_txt}")
configure_file(${CMAKE_SOURCE_DIR}/dist/windows/veldin.ini.sample
               ${CMAKE_BINARY_DIR}/veldin.ini.sample @ONLY NEWLINE_STYLE CRLF)
# The program's licence, then the notice of the code compiled into it.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE _veldin_license)
file(READ ${CMAKE_SOURCE_DIR}/dist/third-party.txt _veldin_third_party)
string(REPLACE "\n" "\r\n" _veldin_license "${_veldin_license}${_veldin_third_party}")
file(WRITE ${CMAKE_BINARY_DIR}/LICENSE.txt "${_veldin_license}")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/dist/third-party.txt)

install(TARGETS veldin RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/veldin.ini.sample
              ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME veldin-${PROJECT_VERSION}-win64)
