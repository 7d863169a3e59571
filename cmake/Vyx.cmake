# vyx_library(<target> [LINKS <libs>...] [DEPS <system libs>...])
# One shared library from every .cpp in the calling folder (sub-folders not included).
function(vyx_library target)
  cmake_parse_arguments(ARG "" "" "LINKS;DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} SHARED ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_DEPS})
endfunction()

# vyx_test_area(<area> LINKS <libs>...)
# One GoogleTest executable test_<area> from every .cpp in tests/<area>/.
function(vyx_test_area area)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${area} ${srcs})
  target_link_libraries(test_${area} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(test_${area} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_compile_definitions(test_${area} PRIVATE
    VYX_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${area}"
    VYX_FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  gtest_discover_tests(test_${area} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${area})
endfunction()

# vyx_bench(<name> LINKS <libs>...): bench/<name>/*.cpp -> bench_<name>
function(vyx_bench name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(bench_${name} ${srcs})
  # benchmark_main gives the main(); files hold only BENCHMARK() registrations.
  target_link_libraries(bench_${name} PRIVATE ${ARG_LINKS} benchmark::benchmark_main benchmark::benchmark)
endfunction()
