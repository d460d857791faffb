# Stops the configuration with the list of platform files a library names
# but the tree does not have (a Win32 twin not written, for example),
# instead of one "cannot find source file" per target at generation time.
# Both halves are checked whichever system is built for: a twin
# name-posix.cpp needs name-win32.cpp beside it and the reverse, and a TLS
# engine engine-openssl.cpp needs engine-schannel.cpp and the reverse.
# Files only one side lists (net/tls/trust-schannel.cpp) are checked on
# that side only.
set(VELDIN_PLATFORMS posix win32)
set(VELDIN_TLS_BACKENDS openssl schannel)

# Appends to the list that `out` names each sibling of `source` (its `kind`
# replaced by one of `kinds`) that does not exist.
function(_veldin_missing_siblings source kind kinds out)
  set(result ${${out}})
  foreach(other IN LISTS kinds)
    string(REGEX REPLACE "-${kind}\\.cpp$" "-${other}.cpp" sibling ${source})
    if(NOT EXISTS ${sibling})
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${sibling})
      list(APPEND result ${shown})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(veldin_require_platform_files)
  set(missing)
  foreach(dir IN LISTS ARGN)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        if(source MATCHES "-${VELDIN_PLATFORM}\\.cpp$")
          cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
          _veldin_missing_siblings(${source} ${VELDIN_PLATFORM} "${VELDIN_PLATFORMS}" missing)
        elseif(source MATCHES "/engine-${VELDIN_TLS_BACKEND}\\.cpp$")
          _veldin_missing_siblings(${source} ${VELDIN_TLS_BACKEND} "${VELDIN_TLS_BACKENDS}" missing)
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(missing)
    list(REMOVE_DUPLICATES missing)
    list(JOIN missing "\n  " shown)
    message(FATAL_ERROR
            "Platform files are missing (a twin needs both halves, a TLS engine its counterpart):\n  ${shown}")
  endif()
endfunction()
