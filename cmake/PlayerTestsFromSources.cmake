# add_player_tests_from_sources()
#
# The player's unit tests for a target where Debian's GoogleTest package
# does not fit (Windows, 32-bit Linux): GoogleTest built from the sources
# that libgtest-dev ships, the tests' support library, and player_tests, with
# all tests but those of the SDL audio device.
set(GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest's sources")

function(add_player_tests_from_sources)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/support ${CMAKE_BINARY_DIR}/tests/support)

  set(tests ${PROJECT_SOURCE_DIR}/tests/player)
  file(GLOB sources CONFIGURE_DEPENDS
    ${tests}/song/*_test.cpp ${tests}/load/*_test.cpp ${tests}/play/*_test.cpp ${tests}/mix/*_test.cpp
    ${tests}/output/*_test.cpp ${tests}/system/*_test.cpp)
  list(FILTER sources EXCLUDE REGEX "/audio_device_test\\.cpp$")
  add_executable(player_tests ${sources})
  target_compile_definitions(player_tests PRIVATE MODPLAYER_CORPUS_DIR="${MODPLAYER_CORPUS_DIR}"
    MODPLAYER_DEMO_TUNE="${PROJECT_SOURCE_DIR}/assets/music.xm")
  target_link_libraries(player_tests PRIVATE test_support gtest_main)
  embed_resource(player_tests RCDATA EMBED_TEST_BLOB ${tests}/load/data/embed_test_blob.bin)
endfunction()
