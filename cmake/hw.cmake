# Shared helpers: one way to declare a layer library and one way to declare a test binary.
include(GoogleTest)

set(HW_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
set(HW_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# The sanitizers' reports need functions, files and lines, not variables and types: line tables
# only in a sanitizer build, which cuts a sixth of its compile CPU and a third of its objects.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(hw_line_tables -gline-tables-only)
else()
  set(hw_line_tables -g1)
endif()
set(HW_SANITIZE_DEBUG_INFO ${hw_line_tables} CACHE STRING "Debug information flag of a sanitizer build (-g for all of it)")

# Cold builds (CI's) parse the same standard, GoogleTest and core engine headers in every file:
# HW_PCH precompiles them once per target. Off by default, so that a developer's build still
# proves that each file includes what it uses.
option(HW_PCH "Precompile the common headers in every target" OFF)
set(HW_PCH_STD <algorithm> <any> <array> <chrono> <cmath> <cstdint> <filesystem> <fstream> <functional> <map>
    <memory> <optional> <set> <sstream> <string> <string_view> <thread> <tuple> <unordered_map> <utility> <vector>)
set(HW_PCH_ENGINE <glm/glm.hpp> <glm/gtc/quaternion.hpp> ${PROJECT_SOURCE_DIR}/engine/core/world.hpp
    ${PROJECT_SOURCE_DIR}/engine/core/game_object.hpp ${PROJECT_SOURCE_DIR}/engine/core/component.hpp
    ${PROJECT_SOURCE_DIR}/engine/core/ref.hpp ${PROJECT_SOURCE_DIR}/engine/core/math.hpp
    ${PROJECT_SOURCE_DIR}/engine/core/methods.hpp ${PROJECT_SOURCE_DIR}/engine/network/network_view.hpp
    ${PROJECT_SOURCE_DIR}/engine/network/network_system.hpp)
set(HW_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# hw_precompile(<target> <kinds...>): with HW_PCH, the target's C++ files start from the
# precompiled headers of those kinds (STD, ENGINE, TEST). A layer below the engine takes
# only STD, so no file sees a header its layer may not include.
function(hw_precompile target)
  if(NOT HW_PCH)
    return()
  endif()
  set(headers)
  foreach(kind ${ARGN})
    list(APPEND headers ${HW_PCH_${kind}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

function(hw_apply_common target)
  target_compile_options(${target} PRIVATE ${HW_WARNINGS})
  if(HW_SANITIZE)
    target_compile_options(${target} PRIVATE ${HW_SANITIZE_FLAGS} ${HW_SANITIZE_DEBUG_INFO})
    target_link_options(${target} PRIVATE ${HW_SANITIZE_FLAGS})
  endif()
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_definitions(${target} PRIVATE HW_ASSERTS=1)
  endif()
endfunction()

# hw_add_layer(<name> DEPS <targets...>): a static library of every .cpp under the
# calling folder, with the repository root on the include path (includes read
# "engine/core/world.hpp").
function(hw_add_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(sources)
    add_library(hw_${name} STATIC ${sources})
    target_include_directories(hw_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(hw_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    hw_apply_common(hw_${name})
    if(name MATCHES "^(engine|game|frontend)$")
      hw_precompile(hw_${name} STD ENGINE)
    else()
      hw_precompile(hw_${name} STD)
    endif()
    if(HW_SANITIZE)
      target_link_options(hw_${name} INTERFACE ${HW_SANITIZE_FLAGS})
    endif()
  else()
    add_library(hw_${name} INTERFACE)
    target_include_directories(hw_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(hw_${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(hw::${name} ALIAS hw_${name})
endfunction()

# hw_add_test(<module> DEPS <targets...>): one GoogleTest binary per module from every
# .cpp under tests/<module>/. ctest lists each case on its own ("game.SceneTable.Unknown..."),
# so a failure names the case; the cases are read from the binary when ctest runs, not at
# build time, so a build never runs a sanitizer binary. TIMEOUT is per case; PROCESSORS
# tells ctest how many cores one case keeps busy (cases that run the real programs).
function(hw_add_test module)
  cmake_parse_arguments(ARG "" "TIMEOUT;PROCESSORS" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(bin hw_${module}_tests)
  add_executable(${bin} ${sources})
  target_link_libraries(${bin} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${bin} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  hw_apply_common(${bin})
  if(module MATCHES "^(net|services)$")
    hw_precompile(${bin} STD TEST)
  else()
    hw_precompile(${bin} STD ENGINE TEST)
  endif()
  if(NOT ARG_PROCESSORS)
    set(ARG_PROCESSORS 1)
  endif()
  gtest_discover_tests(${bin}
    TEST_PREFIX "${module}."
    EXTRA_ARGS --gtest_brief=1
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} PROCESSORS ${ARG_PROCESSORS} LABELS ${module})
  # The environment is a list, which the discovery's own PROPERTIES would split apart: set it
  # on the discovered cases from a script ctest reads after the discovery's.
  set(env_script ${CMAKE_CURRENT_BINARY_DIR}/${bin}_environment.cmake)
  file(WRITE ${env_script}
    "if(${bin}_TESTS)\n"
    "  set_tests_properties(\${${bin}_TESTS} PROPERTIES ENVIRONMENT\n"
    "    \"HW_SOURCE_DIR=${PROJECT_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
endfunction()
