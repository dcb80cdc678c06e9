# Install time, before anything is copied: notes the folders (and desktop caches) this install is about to
# make, so that uninstalling removes those and never one that was there before. Paths are noted as the
# manifest notes files, without DESTDIR.
# In: KV_RECORD (the list kept between installs), KV_DIRS (destinations, relative to the prefix or absolute),
# KV_ICON_THEME (the built icon tree, installed under <datadir>/icons), KV_DATADIR.
set(kv_dest "$ENV{DESTDIR}")
file(GLOB_RECURSE kv_icons RELATIVE "${KV_ICON_THEME}" "${KV_ICON_THEME}/*")
foreach(icon IN LISTS kv_icons)
  cmake_path(GET icon PARENT_PATH icon_dir)
  list(APPEND KV_DIRS "${KV_DATADIR}/icons/hicolor/${icon_dir}")
endforeach()

set(kv_made "")
foreach(dir IN LISTS KV_DIRS)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
  string(REGEX REPLACE "(.)/$" "\\1" dir "${dir}")
  while(NOT EXISTS "${kv_dest}${dir}" AND NOT IS_SYMLINK "${kv_dest}${dir}" AND NOT dir STREQUAL "/")
    list(APPEND kv_made "${dir}")
    cmake_path(GET dir PARENT_PATH dir)
  endwhile()
endforeach()

# The caches the desktop's tools will write for the menu entry and the icon.
if(kv_dest STREQUAL "")
  cmake_path(ABSOLUTE_PATH KV_DATADIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE OUTPUT_VARIABLE data)
  string(REGEX REPLACE "/$" "" data "${data}")
  foreach(cache IN ITEMS applications/mimeinfo.cache icons/hicolor/icon-theme.cache)
    if(NOT EXISTS "${data}/${cache}")
      list(APPEND kv_made "${data}/${cache}")
    endif()
  endforeach()
endif()

# A reinstall over the same prefix finds its folders already there: keep what the first install made.
if(EXISTS "${KV_RECORD}")
  file(STRINGS "${KV_RECORD}" kv_before)
  foreach(dir IN LISTS kv_before)
    string(FIND "${dir}/" "${CMAKE_INSTALL_PREFIX}/" at)
    if(at EQUAL 0)
      list(APPEND kv_made "${dir}")
    endif()
  endforeach()
endif()
list(REMOVE_DUPLICATES kv_made)
list(JOIN kv_made "\n" kv_lines)
file(WRITE "${KV_RECORD}" "${kv_lines}\n")
