# nlohmann/json is header-only and the same for every target, so the cross build uses the copy
# installed on the build machine. A folder holding just that library keeps the build machine's
# system headers off the cross compiler's path.
find_path(MARLOWEN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          NO_DEFAULT_PATH)
if(NOT MARLOWEN_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
set(json_stage "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${json_stage}")
file(CREATE_LINK "${MARLOWEN_JSON_INCLUDE}/nlohmann" "${json_stage}/nlohmann" SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${json_stage}")
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
