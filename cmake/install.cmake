# Install rules: the programs in bin/ with lower-case links for typing, the
# sample seasons in the data folder beside TRACK.qsl (which screens/ installs),
# and the man pages. Destinations are relative so that
# `cmake --install build --prefix DIR` puts everything under DIR.
set(TARVEX_INSTALL_DATA "${CMAKE_INSTALL_DATADIR}/tarvex")

foreach(program VANTRO KESTRIMO tarvex-sim termcheck)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# kestrimo -> KESTRIMO, vantro -> VANTRO. The programs chain to each other by
# their own names beside the running executable (the link is resolved), so
# the links are only for typing.
foreach(program VANTRO KESTRIMO)
  if(TARGET ${program})
    string(TOLOWER ${program} link)
    install(CODE "
      set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      file(REMOVE \"\${bindir}/${link}\")
      file(CREATE_LINK ${program} \"\${bindir}/${link}\" SYMBOLIC)
      message(STATUS \"Installing: \${bindir}/${link} -> ${program}\")
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${bindir}/${link}\")
    ")
  endif()
endforeach()

file(GLOB TARVEX_SAMPLE_SEASONS ${CMAKE_SOURCE_DIR}/seasons/RACE*)
if(TARVEX_SAMPLE_SEASONS)
  install(FILES ${TARVEX_SAMPLE_SEASONS} DESTINATION ${TARVEX_INSTALL_DATA})
endif()

# One page per program; the page is installed only with its program.
foreach(page kestrimo:KESTRIMO:6 vantro:VANTRO:6 termcheck:termcheck:1 tarvex-sim:tarvex-sim:1)
  string(REPLACE ":" ";" parts ${page})
  list(GET parts 0 name)
  list(GET parts 1 program)
  list(GET parts 2 section)
  if(TARGET ${program} AND EXISTS ${CMAKE_SOURCE_DIR}/man/${name}.${section})
    install(FILES ${CMAKE_SOURCE_DIR}/man/${name}.${section}
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()
