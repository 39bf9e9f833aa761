# cmake --install into a scratch prefix: the program, its resources, the desktop entry and the
# icons land where the program and desktops look for them, and the installed program reads the
# installed resources. Run by CTest with -DBUILD=<build folder> -DPREFIX=<scratch folder>.
cmake_policy(SET CMP0057 NEW)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
foreach(f bin/tessera share/tessera/resources/VoxelAsset.json share/tessera/resources/Config.bytes
    share/applications/tessera.desktop share/icons/hicolor/scalable/apps/tessera.svg
    share/icons/hicolor/256x256/apps/tessera.png)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(STRINGS ${PREFIX}/share/applications/tessera.desktop entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=tessera" "Icon=tessera")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
  endif()
endforeach()
# A model only the installed table names: the program must read share/tessera/resources.
file(WRITE ${PREFIX}/share/tessera/resources/VoxelAsset.json
  "{\"voxelFiles\": [{\"name\": \"installed-only\", \"file\": \"Voxels/installed-only\"}]}")
execute_process(COMMAND ${PREFIX}/bin/tessera --list RESULT_VARIABLE rc OUTPUT_VARIABLE listing)
if(NOT rc EQUAL 0 OR NOT listing MATCHES "^installed-only\t")
  message(FATAL_ERROR "the installed program did not read its installed resources (${rc}): ${listing}")
endif()
file(REMOVE_RECURSE ${PREFIX})
