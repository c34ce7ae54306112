# The Windows build, cross-compiled with MinGW-w64 (tools/build-windows):
# the player, modplay.exe and demo.exe, each linked statically so that it
# needs only the system's own DLLs, and on request the player's unit tests.
option(MODPLAYER_WINDOWS_TESTS "Build the player's unit tests for Windows, GoogleTest from its sources" OFF)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_link_options(-static)

add_subdirectory(player)
add_subdirectory(modplay)
add_subdirectory(demo)
if(MODPLAYER_WINDOWS_TESTS)
  add_subdirectory(tests/windows)
endif()
