# Installs the build into a scratch prefix, then compiles C programs against
# the installed headers and library: one through pkg-config with gcc, one
# through the CMake package. Each program must print "ok".
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home)
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(LAST_OUT "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(f bin/tarnwick lib/libtarnwick.so lib/libtarnwick.a lib/pkgconfig/tarnwick.pc
          lib/cmake/tarnwick/tarnwickConfig.cmake include/tarnwick.h etc/tarnwick.rc)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "missing from the installation: ${f}")
  endif()
endforeach()

run(${prefix}/bin/tarnwick)
if(NOT LAST_OUT STREQUAL "ORV Tarnwick ZAVE Version 2.81, ORV Tarnwick-ESQL Version 9.53.UC1  \n")
  message(FATAL_ERROR "wrong banner: [${LAST_OUT}]")
endif()

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(pkg-config --cflags --libs tarnwick)
string(STRIP "${LAST_OUT}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
set(san)
if(SANITIZE)
  set(san -fsanitize=address,undefined)
endif()
run(gcc -std=c11 -Wall -Wextra -Werror ${san} ${SOURCE_DIR}/tests/install/use_library.c
    ${flags} -o ${WORK_DIR}/use_library)

set(ENV{LD_LIBRARY_PATH} ${prefix}/lib)
set(ENV{TARNWICKDIR} ${prefix})
set(ENV{HOME} ${WORK_DIR}/home)
unset(ENV{DBPATH})
run(${WORK_DIR}/use_library)
if(NOT LAST_OUT STREQUAL "ok\n")
  message(FATAL_ERROR "pkg-config program: [${LAST_OUT}]")
endif()

# The CMake package.
file(MAKE_DIRECTORY ${WORK_DIR}/cmake-user)
file(WRITE ${WORK_DIR}/cmake-user/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(user C)
find_package(tarnwick REQUIRED)
add_executable(use_library ${SOURCE_DIR}/tests/install/use_library.c)
target_compile_options(use_library PRIVATE ${san})
target_link_options(use_library PRIVATE ${san})
target_link_libraries(use_library PRIVATE tarnwick::tarnwick)
")
run(${CMAKE_COMMAND} -S ${WORK_DIR}/cmake-user -B ${WORK_DIR}/cmake-user/build
    -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-user/build)
run(${WORK_DIR}/cmake-user/build/use_library)
if(NOT LAST_OUT STREQUAL "ok\n")
  message(FATAL_ERROR "CMake package program: [${LAST_OUT}]")
endif()
