# Link-time optimisation of the batch programs (GCC, optimised builds): the
# race engine's routines are called once a car from the turn loop in another
# file, and only at link time can they be inlined there.
#
# The libraries are built as "fat" objects, holding both the optimiser's form
# and ordinary code, so everything else (the tests, the other programs)
# links exactly as before, without the link-time step.
option(TARVEX_LTO "Optimise tarvex-sim and the benchmarks at link time (GCC)" ON)

function(tarvex_link_time_optimise)
  cmake_parse_arguments(LTO "" "" "LIBRARIES;PROGRAMS" ${ARGN})
  if(NOT TARVEX_LTO OR TARVEX_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
     OR NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    return()
  endif()
  foreach(target IN LISTS LTO_LIBRARIES)
    target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
  endforeach()
  foreach(target IN LISTS LTO_PROGRAMS)
    if(TARGET ${target})
      target_link_options(${target} PRIVATE -flto=auto)
    endif()
  endforeach()
endfunction()
