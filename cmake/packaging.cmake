# What `cmake --install` puts beside the programs and libraries: the CMake package, the
# pkg-config files and the manual pages. The targets install themselves in their own folders.
include(CMakePackageConfigHelpers)

set(tablescan_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tablescan)

install(EXPORT tablescan-targets
  FILE tablescanTargets.cmake
  NAMESPACE tablescan::
  DESTINATION ${tablescan_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tablescanConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tablescanConfig.cmake
  INSTALL_DESTINATION ${tablescan_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tablescanConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/tablescanConfig.cmake
  ${PROJECT_BINARY_DIR}/tablescanConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/tablescanRules.cmake
  DESTINATION ${tablescan_cmake_dir})

# The pkg-config files name the prefix that is installed into, which `cmake --install --prefix`
# may change after configuring: the prefix is filled in when installing, the rest now.
set(TABLESCAN_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(TABLESCAN_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(TABLESCAN_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
foreach(pc tablescan tablescan-support)
  set(staged ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc.in)
  set(final ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${staged} @ONLY)
  install(CODE "configure_file(\"${staged}\" \"${final}\" @ONLY)")
  install(FILES ${final} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

set(tablescan_man_dir ${PROJECT_SOURCE_DIR}/docs/man)
install(FILES
  ${tablescan_man_dir}/wordtally.1
  ${tablescan_man_dir}/moreecho.1
  ${tablescan_man_dir}/tokentag.1
  ${tablescan_man_dir}/tablescan-rules.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${tablescan_man_dir}/tablescan.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
