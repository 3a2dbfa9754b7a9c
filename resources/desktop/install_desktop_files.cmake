# Run by `cmake --install`: writes the menu entry and the thumbnailer with the programs'
# installed paths, then refreshes the desktop's caches of the prefix (unless DESTDIR stages
# the files for a package, whose installation refreshes them).
set(kv_prefix "${CMAKE_INSTALL_PREFIX}")
set(kv_root "$ENV{DESTDIR}${kv_prefix}")
set(KV_INSTALL_BINDIR "${kv_prefix}/${KV_BINDIR}")
# The type lists come blank-separated; the entries want each type followed by ";".
string(REPLACE " " ";" KV_MIME_TYPES "${KV_MIME_TYPES};")
string(REPLACE " " ";" KV_THUMBNAIL_TYPES "${KV_THUMBNAIL_TYPES};")

if(KV_WITH_PROGRAM)
  configure_file("${KV_SOURCE}/kavelund.desktop.in" "${kv_root}/${KV_DATADIR}/applications/kavelund.desktop" @ONLY)
  message(STATUS "Installing: ${kv_root}/${KV_DATADIR}/applications/kavelund.desktop")
endif()
configure_file("${KV_SOURCE}/kavelund.thumbnailer.in" "${kv_root}/${KV_DATADIR}/thumbnailers/kavelund.thumbnailer" @ONLY)
message(STATUS "Installing: ${kv_root}/${KV_DATADIR}/thumbnailers/kavelund.thumbnailer")

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(KV_UPDATE_MIME update-mime-database)
  find_program(KV_UPDATE_DESKTOP update-desktop-database)
  find_program(KV_UPDATE_ICONS gtk-update-icon-cache)
  if(KV_UPDATE_MIME)
    execute_process(COMMAND ${KV_UPDATE_MIME} "${kv_root}/${KV_DATADIR}/mime")
  endif()
  if(KV_UPDATE_DESKTOP AND KV_WITH_PROGRAM)
    execute_process(COMMAND ${KV_UPDATE_DESKTOP} -q "${kv_root}/${KV_DATADIR}/applications")
  endif()
  if(KV_UPDATE_ICONS AND EXISTS "${kv_root}/${KV_DATADIR}/icons/hicolor/index.theme")
    execute_process(COMMAND ${KV_UPDATE_ICONS} -q -t "${kv_root}/${KV_DATADIR}/icons/hicolor")
  endif()
endif()
