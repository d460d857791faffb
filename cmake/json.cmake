# nlohmann json, header-only, from the build machine's /usr/include. The
# cross build must not see the rest of that folder (the host's C library
# headers would shadow the target's), so its nlohmann/ folder alone is
# copied into the build tree and served from there, for both builds alike.
find_path(VELDIN_NLOHMANN_JSON_ROOT nlohmann/json.hpp
          PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT VELDIN_NLOHMANN_JSON_ROOT)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev "
                      "(scripts/install-deps.sh)")
endif()
set(_veldin_json_include ${CMAKE_BINARY_DIR}/third_party/include)
file(COPY ${VELDIN_NLOHMANN_JSON_ROOT}/nlohmann DESTINATION ${_veldin_json_include})
add_library(veldin_json INTERFACE)
target_include_directories(veldin_json SYSTEM INTERFACE ${_veldin_json_include})
