# Outside libraries, all from Debian packages (scripts/setup.sh installs them).
#   quillet::gcrypt   MD5, SHA-1, DES, AES, Blowfish
#   quillet::zlib     deflate, inflate, CRC-32
#   GTest::gtest_main / GTest::gmock
if(WIN32)
  # Static mingw-w64 builds: nothing but the exe ships.
  find_library(QUILLET_GCRYPT_LIB NAMES libgcrypt.a REQUIRED)
  find_library(QUILLET_GPG_ERROR_LIB NAMES libgpg-error.a REQUIRED)
  find_library(QUILLET_ZLIB_LIB NAMES libz.a REQUIRED)
  find_path(QUILLET_GCRYPT_INCLUDE gcrypt.h REQUIRED)
  add_library(quillet::gcrypt INTERFACE IMPORTED)
  target_link_libraries(quillet::gcrypt INTERFACE ${QUILLET_GCRYPT_LIB} ${QUILLET_GPG_ERROR_LIB} ws2_32)
  target_include_directories(quillet::gcrypt INTERFACE ${QUILLET_GCRYPT_INCLUDE})
  add_library(quillet::zlib INTERFACE IMPORTED)
  target_link_libraries(quillet::zlib INTERFACE ${QUILLET_ZLIB_LIB})

  # GoogleTest is built from Debian's source package for the cross build.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # googletest's own CMake defines the GTest:: aliases.
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GCRYPT REQUIRED IMPORTED_TARGET libgcrypt)
  add_library(quillet::gcrypt ALIAS PkgConfig::GCRYPT)
  find_package(ZLIB REQUIRED)
  add_library(quillet::zlib ALIAS ZLIB::ZLIB)
  find_package(GTest REQUIRED)
  find_package(benchmark QUIET)
  find_package(Threads REQUIRED)
endif()
