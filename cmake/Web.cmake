# The player for the web (tools/build-web, cmake/toolchain-web.cmake): the
# player library without a sound card (a page pulls its frames) and its
# JavaScript module, in player/web/.
set(MODPLAYER_NO_SOUND_CARD ON)
add_subdirectory(player)
add_subdirectory(player/web)
