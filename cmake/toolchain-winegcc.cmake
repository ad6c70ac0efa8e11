# Builds the Win32 ticker as a winelib program on Linux.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER winegcc)
set(CMAKE_CXX_COMPILER wineg++)
set(CMAKE_RC_COMPILER wrc)
set(MARQUELLA_WINE ON CACHE BOOL "winelib build" FORCE)
