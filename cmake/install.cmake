# Installation: headers, the libraries, a CMake package (find_package(Fotrel) gives Fotrel::fotrel
# and Fotrel::blobra) and fotrel.pc and blobra.pc.
include(CMakePackageConfigHelpers)

install(DIRECTORY include/fotrel include/blobra DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS fotrel blobra mipmap EXPORT FotrelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(FOTREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Fotrel)
install(EXPORT FotrelTargets NAMESPACE Fotrel:: DESTINATION ${FOTREL_CMAKE_DIR})
configure_package_config_file(cmake/FotrelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/FotrelConfig.cmake INSTALL_DESTINATION ${FOTREL_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/FotrelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/FotrelConfig.cmake ${PROJECT_BINARY_DIR}/FotrelConfigVersion.cmake
  DESTINATION ${FOTREL_CMAKE_DIR})

# The .pc file finds its prefix from its own place, so an installed tree can be moved.
file(RELATIVE_PATH FOTREL_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(cmake/fotrel.pc.in ${PROJECT_BINARY_DIR}/fotrel.pc @ONLY)
configure_file(cmake/blobra.pc.in ${PROJECT_BINARY_DIR}/blobra.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/fotrel.pc ${PROJECT_BINARY_DIR}/blobra.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
