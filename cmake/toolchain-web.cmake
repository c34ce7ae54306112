# Building for the web with Debian's packaged emscripten (tools/build-web).
# Its compiler driver runs JavaScript tools that find their modules (acorn)
# only through NODE_PATH, so every compile and link is started with it.
set(MODPLAYER_EMSCRIPTEN_ROOT /usr/share/emscripten)
set(MODPLAYER_NODE_PATH /usr/share/nodejs)
set(ENV{NODE_PATH} ${MODPLAYER_NODE_PATH})
include(${MODPLAYER_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

set(MODPLAYER_WITH_NODE_PATH ${CMAKE_COMMAND} -E env NODE_PATH=${MODPLAYER_NODE_PATH})
set(CMAKE_C_COMPILER_LAUNCHER ${MODPLAYER_WITH_NODE_PATH})
set(CMAKE_CXX_COMPILER_LAUNCHER ${MODPLAYER_WITH_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${MODPLAYER_WITH_NODE_PATH})
