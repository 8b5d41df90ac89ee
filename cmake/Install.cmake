# Installation: the shared library with its soname, the exported headers
# under include/zuvari/, a CMake package (find_package(Zuvari) giving
# Zuvari::zuvari), zuvari.pc for pkg-config, and the main program. Every
# installed path is relative to the prefix, so `cmake --install --prefix`
# may put the copy anywhere.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZU_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Zuvari)
set(ZU_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS zuvari EXPORT ZuvariTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/zuvari
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(EXPORT ZuvariTargets NAMESPACE Zuvari:: DESTINATION ${ZU_CMAKE_PACKAGE_DIR})

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/ZuvariConfig.cmake.in
  ${CMAKE_BINARY_DIR}/ZuvariConfig.cmake
  INSTALL_DESTINATION ${ZU_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ZuvariConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/ZuvariConfig.cmake
              ${CMAKE_BINARY_DIR}/ZuvariConfigVersion.cmake
        DESTINATION ${ZU_CMAKE_PACKAGE_DIR})

# The prefix as seen from the directory of zuvari.pc.
file(RELATIVE_PATH ZU_PC_TO_PREFIX /prefix/${ZU_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" ZU_PC_TO_PREFIX ${ZU_PC_TO_PREFIX})
configure_file(${CMAKE_SOURCE_DIR}/cmake/zuvari.pc.in ${CMAKE_BINARY_DIR}/zuvari.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zuvari.pc DESTINATION ${ZU_PKGCONFIG_DIR})

if(TARGET zuvari-shape)
  set_target_properties(zuvari-shape PROPERTIES
    INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS zuvari-shape RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
