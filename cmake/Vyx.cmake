include(GNUInstallDirs)

# vyx_library(<target> [LINKS <libs>...] [DEPS <system libs>...])
# One shared library from every .cpp in the calling folder (sub-folders not included), installed
# with its public headers (every .h but the *Internal.h ones) under include/vyx/<target>/, exported
# as Vyx::<target> and described by a pkg-config file (see vyx_install_package).
function(vyx_library target)
  cmake_parse_arguments(ARG "" "" "LINKS;DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} SHARED ${srcs})
  add_library(Vyx::${target} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH "$ORIGIN")
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/vyx/${target}>)
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_DEPS})
  # A package registers its classes, readers and writers when it is loaded: a program that links
  # it keeps it even when it calls none of its functions (a class named only in a form's text).
  target_link_options(${target} INTERFACE "LINKER:--no-as-needed")

  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER headers EXCLUDE REGEX "Internal\\.h$")
  install(TARGETS ${target} EXPORT Vyx_${target}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${target})
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vyx/${target} COMPONENT ${target})
  install(EXPORT Vyx_${target} NAMESPACE Vyx:: FILE Vyx_${target}Targets.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vyx COMPONENT ${target})

  # What the package files need: the suite's libraries it links, and the system packages behind
  # its private dependencies (for find_dependency and pkg-config's Requires.private).
  set_property(GLOBAL APPEND PROPERTY VYX_LIBRARIES ${target})
  set_property(GLOBAL PROPERTY VYX_LINKS_${target} ${ARG_LINKS})
  set_property(GLOBAL PROPERTY VYX_DEPS_${target} ${ARG_DEPS})
endfunction()

# The name of a library's pkg-config file: vyx_rtl -> vyx-rtl, markupcore -> markupcore.
function(_vyx_pc_name target out)
  string(REPLACE "_" "-" name ${target})
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# The CMake package (VyxConfig.cmake, VyxConfigVersion.cmake) and one pkg-config file a library,
# written once every library is known.
function(vyx_install_package)
  include(CMakePackageConfigHelpers)
  get_property(libs GLOBAL PROPERTY VYX_LIBRARIES)
  set(table "")
  foreach(lib ${libs})
    get_property(links GLOBAL PROPERTY VYX_LINKS_${lib})
    get_property(deps GLOBAL PROPERTY VYX_DEPS_${lib})
    # System packages: the CMake package that defines each imported target.
    set(pkgs "")
    set(pcreq "")
    foreach(dep ${deps})
      if(dep MATCHES "^Threads::")
        list(APPEND pkgs Threads)
      elseif(dep MATCHES "^PNG::")
        list(APPEND pkgs PNG)
        list(APPEND pcreq libpng)
      elseif(dep MATCHES "^JPEG::")
        list(APPEND pkgs JPEG)
        list(APPEND pcreq libjpeg)
      elseif(dep MATCHES "^Freetype::")
        list(APPEND pkgs Freetype)
        list(APPEND pcreq freetype2)
      elseif(dep MATCHES "^PkgConfig::FONTCONFIG")
        list(APPEND pcreq fontconfig)
      elseif(dep MATCHES "^CURL::")
        list(APPEND pkgs CURL)
        list(APPEND pcreq libcurl)
      elseif(dep MATCHES "^X11::")
        list(APPEND pkgs X11)
        list(APPEND pcreq x11)
      endif()
    endforeach()
    string(APPEND table "set(_vyx_links_${lib} ${links})\nset(_vyx_packages_${lib} ${pkgs})\n")

    set(requires "")
    foreach(l ${links})
      _vyx_pc_name(${l} n)
      list(APPEND requires ${n})
    endforeach()
    list(JOIN requires " " VYX_PC_REQUIRES)
    list(JOIN pcreq " " VYX_PC_REQUIRES_PRIVATE)
    _vyx_pc_name(${lib} VYX_PC_NAME)
    set(VYX_PC_LIBRARY ${lib})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/vyx.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${VYX_PC_NAME}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${VYX_PC_NAME}.pc
      DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT ${lib})
  endforeach()
  set(VYX_COMPONENT_TABLE "${table}")
  set(VYX_ALL_LIBRARIES "${libs}")
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VyxConfig.cmake.in
    ${PROJECT_BINARY_DIR}/VyxConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vyx)
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/VyxConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/VyxConfig.cmake ${PROJECT_BINARY_DIR}/VyxConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vyx)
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
