# modplay.exe: a console program, live playback through wave-out with the
# status line in the Windows console.
add_library(modplay_live STATIC status_line.cpp terminal.cpp terminal_win32.cpp)
target_include_directories(modplay_live PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

add_executable(modplay main.cpp options.cpp info_command.cpp render_command.cpp wav_writer.cpp play_command.cpp
                       stop_signals_win32.cpp)
target_link_libraries(modplay PRIVATE modplayer modplayer_internal modplay_live)
