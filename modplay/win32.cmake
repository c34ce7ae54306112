# modplay.exe: a console program, live playback through wave-out with the
# status line in the Windows console; without libsndfile it renders WAV and
# headerless PCM only.
add_library(modplay_live STATIC
  info_command.cpp module_source.cpp navigation.cpp options.cpp output_path.cpp play_command.cpp playlist.cpp
  printable_text.cpp render_command.cpp sound_encoder_none.cpp sound_file.cpp status_line.cpp stop_signals_win32.cpp
  terminal.cpp terminal_win32.cpp)
target_include_directories(modplay_live PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# MinGW's GCC 12 at -O3 takes the short string joins of the status line for
# copies of gigabytes that overlap (-Wrestrict): a false positive of that
# compiler, which inlines the standard library's string insert.
set_source_files_properties(status_line.cpp PROPERTIES COMPILE_OPTIONS -Wno-restrict)
target_link_libraries(modplay_live PUBLIC modplayer)

add_executable(modplay main.cpp)
target_link_libraries(modplay PRIVATE modplay_live)
