# Compile settings shared by every target of ours (not by the outside libraries).
#
# Sources are UTF-8 and every narrow literal is compiled to GBK bytes: std::string holds GBK text.
# A header with a literal GBK cannot hold fails to compile under this setting; <chrono> is one
# (its "µs" suffix), so our code takes time from <ctime> or the platform clock instead.
function(quillet_target target)
  target_compile_options(${target} PRIVATE
    -finput-charset=UTF-8 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(QUILLET_FUZZ)
    # Clang has no -fexec-charset=GBK; literals stay UTF-8, and no decoder reads a non-ASCII literal.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  else()
    target_compile_options(${target} PRIVATE -fexec-charset=GBK)
  endif()
  if(QUILLET_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(QUILLET_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(WIN32)
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
    # The same sources give the same programs in any folder: no folder in what the compiler
    # writes (GCC tries the last map first, and the build folder may lie inside the source
    # folder), and no link time in the PE header (--no-insert-timestamp below).
    target_compile_options(${target} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
      -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
    # Debug information for the separate files of the shipped programs (quillet_shipped_program):
    # the program code only, as tests and benchmarks ship nothing and build far faster without.
    get_target_property(folder ${target} SOURCE_DIR)
    if(folder MATCHES "^${PROJECT_SOURCE_DIR}/src(/|$)")
      target_compile_options(${target} PRIVATE -g)
    endif()
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "EXECUTABLE")
      # Relocatable at any address of the 64-bit space (ASLR), data never executable (DEP).
      target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++
        -Wl,--dynamicbase,--nxcompat,--high-entropy-va,--enable-reloc-section,--no-insert-timestamp)
    endif()
  endif()
endfunction()

# A program that ships (Windows build): stripped after linking, its debug information moved to
# <name>.debug beside it, which the program names in its .gnu_debuglink section.
function(quillet_shipped_program target)
  set(exe $<TARGET_FILE:${target}>)
  set(debug $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.debug)
  # objcopy writes the time of SOURCE_DATE_EPOCH (else the current time) into the PE header of
  # what it writes: 0, as the linker leaves it (--no-insert-timestamp).
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug ${exe} ${debug}
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${debug} ${exe}
    COMMENT "Moving the debug information of ${target} to $<TARGET_FILE_BASE_NAME:${target}>.debug"
    VERBATIM)
endfunction()

# A static library of one layer: quillet_add_library(name FOLDER folder SOURCES ... DEPS ...)
# FOLDER is the layer's folder under src/. Its headers are included as "folder/name.h" through an
# include root of its own that holds that folder alone (a link to it), and a library sees the roots
# of the layers it lists in DEPS and of theirs, nothing else: a header of a layer not below this one
# is not found, so an include that climbs upwards does not build.
function(quillet_add_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set(root ${PROJECT_BINARY_DIR}/include_roots/${name})
  get_filename_component(parent ${root}/${ARG_FOLDER} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${ARG_FOLDER} ${root}/${ARG_FOLDER} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  quillet_target(${name})
endfunction()

# A GoogleTest binary; its cases are registered with CTest one by one.
#   quillet_add_test(name SOURCES ... DEPS ... [RESOURCE_LOCK lock] [LABELS label...])
# Cases that share a resource (the one running instance of the program under test) take a lock
# so that ctest -j runs them one at a time.
function(quillet_add_test name)
  # SERIAL: the cases run with no other test beside them (real mouse and keyboard input goes to
  # whatever window is in front, so another test's window must not appear meanwhile).
  # LABELS: ctest labels of every case (slow: a case that takes a minute or more; ctest -LE slow leaves it out).
  # WINEPREFIX: under Wine, the cases run in this prefix of their own instead of the shared one.
  cmake_parse_arguments(ARG "SERIAL" "RESOURCE_LOCK;WINEPREFIX" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WINEPREFIX AND CMAKE_CROSSCOMPILING_EMULATOR)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "env;QUILLET_WINEPREFIX=${ARG_WINEPREFIX};${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} quillet_test_support GTest::gmock GTest::gtest_main)
  quillet_target(${name})
  set(properties ENVIRONMENT "QUILLET_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES ${properties})
endfunction()
