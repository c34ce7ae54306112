# The demo on Windows: the same unit demo1 and platform layer, with the Win32
# backend (GDI, the system's timers and display modes) in place of SDL and
# FreeType, and the assets as Win32 resources compiled from assets/demo.rc.
add_library(demo_platform OBJECT
  platform/canvas.cpp platform/font_units.cpp platform/forms.cpp
  platform/win32/dib_bitmap.cpp platform/win32/gdi_fonts.cpp platform/win32/truetype_names.cpp
  platform/win32/console_signals.cpp)
target_include_directories(demo_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(demo_platform PUBLIC gdi32)
set_source_files_properties(platform/canvas.cpp PROPERTIES COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O3>")

add_library(demo_platform_win32 OBJECT platform/win32/win32_backend.cpp platform/win32/win32_system.cpp)
target_link_libraries(demo_platform_win32 PUBLIC demo_platform user32)

add_library(demo1 OBJECT
  assets.cpp banner.cpp form1_description.cpp form_lifecycle.cpp frame.cpp scroller.cpp)
target_link_libraries(demo1 PUBLIC demo_platform modplayer)

# A GUI program (no console); its first icon group is the program's icon.
add_executable(demo WIN32 main.cpp music_modplayer.cpp ${PROJECT_SOURCE_DIR}/assets/demo.rc)
target_link_libraries(demo PRIVATE demo1 demo_platform demo_platform_win32 modplayer)
set_property(SOURCE ${PROJECT_SOURCE_DIR}/assets/demo.rc APPEND PROPERTY INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/assets)
