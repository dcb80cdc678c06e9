# kv_refresh_desktop(<applications dir> <hicolor dir>): the menu and icon caches see what was added or taken
# away, where the desktop's tools for that are installed.
function(kv_refresh_desktop applications hicolor)
  find_program(KV_UPDATE_DESKTOP_DATABASE update-desktop-database)
  find_program(KV_UPDATE_ICON_CACHE gtk-update-icon-cache)
  if(KV_UPDATE_DESKTOP_DATABASE AND IS_DIRECTORY "${applications}")
    execute_process(COMMAND "${KV_UPDATE_DESKTOP_DATABASE}" -q "${applications}")
  endif()
  # -t: a user's hicolor folder has no index.theme of its own.
  if(KV_UPDATE_ICON_CACHE AND IS_DIRECTORY "${hicolor}")
    execute_process(COMMAND "${KV_UPDATE_ICON_CACHE}" -q -f -t "${hicolor}")
  endif()
endfunction()
