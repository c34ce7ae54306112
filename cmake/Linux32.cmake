# The player's unit tests for 32-bit Linux (tools/test-linux32, with
# cmake/toolchain-linux-i686.cmake): the player without a sound card, since
# there is no 32-bit SDL to link, and GoogleTest from its sources.
set(MODPLAYER_NO_SOUND_CARD ON)
add_subdirectory(player)
add_subdirectory(tests/linux32)
