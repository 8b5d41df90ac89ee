# Installs the build into a fresh prefix, then configures, builds and runs
# the host project of host/ against it, once found by find_package and once
# by pkg-config.
#   cmake -DBUILD_DIR=... -DHOST_SOURCE=... -DWORK=... -DGENERATOR=...
#         -DCXX=... -DFLAGS=... -P InstallTest.cmake
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
  set(OUTPUT "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
run("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
# The main program runs from the prefix against the installed library.
run("running the installed zuvari-shape" ${prefix}/bin/zuvari-shape
    ${HOST_SOURCE}/../../shape/fonts/DejaVuSans.ttf office)
if(NOT OUTPUT MATCHES "^\\[.*=0\\+")
  message(FATAL_ERROR "the installed zuvari-shape printed no glyphs:\n${OUTPUT}")
endif()

foreach(way cmake pkgconfig)
  set(args -S ${HOST_SOURCE} -B ${WORK}/${way} -G ${GENERATOR} -DHOST_BY=${way}
           -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${FLAGS}"
           "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
  if(way STREQUAL "cmake")
    list(APPEND args -DCMAKE_PREFIX_PATH=${prefix})
    set(env PKG_CONFIG_PATH=)
  else()
    file(GLOB pc_dir ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
    set(env PKG_CONFIG_PATH=${pc_dir})
  endif()
  run("configuring the host (${way})" ${CMAKE_COMMAND} -E env ${env} ${CMAKE_COMMAND} ${args})
  run("building the host (${way})" ${CMAKE_COMMAND} --build ${WORK}/${way})
  run("running the host (${way})" ${WORK}/${way}/host)
  foreach(expected "Zuvari 3\\." "U\\+05D0 HEBREW LETTER ALEF"
                   "visual order: 0 1 2 3 7 8 6 5 4" "Symbol: code page 10000"
                   "glyphs: 68@0 69@1 70@2 3@3 0@4 0@5 3@6 20@7 21@8")
    if(NOT OUTPUT MATCHES "${expected}")
      message(FATAL_ERROR "the host (${way}) printed no \"${expected}\":\n${OUTPUT}")
    endif()
  endforeach()
  message(STATUS "host found by ${way}:\n${OUTPUT}")
endforeach()
