# halvex_library(<name> [EXCLUDE files...] [DEPS targets...])
# One static library per folder from every .cpp in it (minus EXCLUDE), so a new source file needs no
# CMake edit. Headers are included from the repository's src/ and root ("app/data_pack.h", "arch/platform.h").
function(halvex_library name)
  cmake_parse_arguments(A "" "" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(NOT srcs)
    # A folder whose code has not been written yet still gives a (static) library, so the cycle
    # render/scene/ui resolves and dependants link unchanged once it fills.
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_none.cpp)
    file(WRITE ${srcs} "")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
endfunction()

# The library and system headers behind the application class's header (Vulkan, SDL, ImGui, GLM and the
# standard library): most of the parsing time of every renderer, scene and UI file, and of their tests.
set(HALVEX_GRAPHICS_HEADERS
  <vulkan/vulkan.h> <SDL.h> <SDL_vulkan.h> <imgui.h>
  <glm/glm.hpp> <glm/gtc/matrix_transform.hpp> <glm/gtc/quaternion.hpp> <glm/gtc/type_ptr.hpp>
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstdio> <cstdlib> <cstring>
  <deque> <functional> <memory> <mutex> <optional> <set> <stdexcept> <string> <thread> <vector>)

# halvex_graphics_precompiled_headers(<target>): the graphics headers parsed once per library target
# instead of in each of its files.
function(halvex_graphics_precompiled_headers target)
  target_precompile_headers(${target} PRIVATE ${HALVEX_GRAPHICS_HEADERS})
endfunction()

# The precompiled headers the test executables share, built with the test code's flags so that each
# test file can read them: halvex_test_pch (GoogleTest's header: about 2 CPU seconds in every test
# file) and halvex_test_graphics_pch (that and the graphics headers, for the tests of the renderer,
# the scene and the user interface). Each is made once, by the first test that asks for it.
function(halvex_test_precompiled_headers pch)
  if(TARGET ${pch})
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/${pch}.cpp)
  file(WRITE ${src} "")
  add_library(${pch} OBJECT ${src})
  target_link_libraries(${pch} PRIVATE GTest::gtest)
  target_compile_options(${pch} PRIVATE ${HALVEX_TEST_CODE_FLAGS})
  if(pch STREQUAL halvex_test_graphics_pch)
    target_link_libraries(${pch} PRIVATE Vulkan::Vulkan halvex_sdl2 PkgConfig::IMGUI glm::glm)
    target_precompile_headers(${pch} PRIVATE <gtest/gtest.h> <cmath> ${HALVEX_GRAPHICS_HEADERS})
  else()
    target_precompile_headers(${pch} PRIVATE <gtest/gtest.h> <cmath> <string> <vector>)
  endif()
endfunction()

# halvex_test(<name> [GRAPHICS] [DEPS targets...] [LABELS labels...] [SOURCES files...])
# One GoogleTest executable per tests/ folder from every *_test.cpp in it; GRAPHICS for the folders
# whose tests include the application class or ImGui. The shared main gives each test process a
# temporary HOME and XDG_CONFIG_HOME, so no test touches the real user's files.
function(halvex_test name)
  cmake_parse_arguments(A "GRAPHICS" "" "DEPS;LABELS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(APPEND srcs ${A_SOURCES})
  if(NOT srcs)
    return()
  endif()
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} halvex_test_support GTest::gtest GTest::gmock)
  # The test code itself is built unoptimised: the code under test keeps the build's optimisation, and
  # the assertion macros cost two to ten times their run time in optimised (and sanitised) compiles.
  target_compile_options(${name} PRIVATE ${HALVEX_TEST_CODE_FLAGS})
  set(pch halvex_test_pch)
  if(A_GRAPHICS)
    set(pch halvex_test_graphics_pch)
  endif()
  halvex_test_precompiled_headers(${pch})
  target_precompile_headers(${name} REUSE_FROM ${pch})
  halvex_register_gtests(${name} LABELS ${A_LABELS})
endfunction()

# How ctest sees a GoogleTest executable's cases: 0 makes one ctest test per case (found by running
# the executable after each build; best for picking single cases with -R); N > 0 runs the executable
# as N shards, a process each, which saves the start-up of a process per case (about 0.15 s under
# the sanitizers, over a thousand times). CI uses shards.
set(HALVEX_TEST_SHARDS 0 CACHE STRING "0: one ctest test per GoogleTest case; N: N shards per test executable")

# halvex_register_gtests(<target> [PREFIX prefix] [LABELS labels...]): the executable's cases as ctest
# tests, run in the tests folder with a 300 s limit per test.
function(halvex_register_gtests target)
  cmake_parse_arguments(A "" "PREFIX" "LABELS" ${ARGN})
  if(HALVEX_TEST_SHARDS GREATER 0)
    math(EXPR last "${HALVEX_TEST_SHARDS} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${A_PREFIX}${target}/${i} COMMAND ${target} --gtest_brief=1
               WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      set_tests_properties(${A_PREFIX}${target}/${i} PROPERTIES LABELS "${A_LABELS}" TIMEOUT 300
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${HALVEX_TEST_SHARDS};GTEST_SHARD_INDEX=${i}")
    endforeach()
  else()
    gtest_discover_tests(${target}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      TEST_PREFIX "${A_PREFIX}"
      PROPERTIES LABELS "${A_LABELS}" TIMEOUT 300
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# halvex_bench(<name> [DEPS targets...]): one Google Benchmark executable per bench/ file group.
function(halvex_bench name)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()

# How many of ctest's -j slots one end-to-end test takes: 1 runs as many side by side as there are
# slots; the -j value itself runs them one at a time, as on a machine too slow for the CPU device.
set(HALVEX_E2E_PROCESSORS 1 CACHE STRING "ctest -j slots each end-to-end test takes")

# halvex_e2e_longest_first(): the end-to-end tests of the calling folder start before every other test,
# those with the longest time limit first (a fresh clone gives ctest no durations to order by), each
# taking HALVEX_E2E_PROCESSORS slots. Deferred to the folder's end from its top, so it sees every test
# the folder adds.
function(halvex_e2e_longest_first)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t IN LISTS tests)
    get_test_property(${t} LABELS labels)
    get_test_property(${t} TIMEOUT timeout)
    if("e2e" IN_LIST labels AND timeout)
      set_tests_properties(${t} PROPERTIES COST ${timeout} PROCESSORS ${HALVEX_E2E_PROCESSORS})
    endif()
  endforeach()
endfunction()
