/*
 * Records the demo's music calls without playing anything. Play and Stop count their calls and
 * write them to the headless log, and Play keeps its arguments for the getters. Reset chooses
 * whether a start succeeds and clears counts and arguments. The state lives at file scope, so it
 * carries over between runs until Reset is called.
 */
#include "fake_music.h"

#include <string>

#include "music.h"
#include "platform/headless/headless.h"

namespace fake_music {
namespace {
bool succeeds = true;
int32_t plays = 0;
int32_t stops = 0;
const void* source = nullptr;
uint32_t length = 0;
uint32_t flags = 0;
int playing = 0;  // what a successful start hands back
}  // namespace

void Reset(bool startSucceeds) {
    succeeds = startSucceeds;
    plays = stops = 0;
    source = nullptr;
    length = flags = 0;
}
int32_t PlayCount() { return plays; }
int32_t StopCount() { return stops; }
const void* LastSource() { return source; }
uint32_t LastLength() { return length; }
uint32_t LastFlags() { return flags; }

}  // namespace fake_music

namespace music {

void* Play(const void* source, uint32_t length, uint32_t flags) {
    using namespace fake_music;
    ++plays;
    fake_music::source = source;
    fake_music::length = length;
    fake_music::flags = flags;
    platform::headless::Log("ModPlay " + std::to_string(length) + " " + std::to_string(flags));
    // A successful start hands back the address of `playing` as a non-null handle; after
    // Reset(false) it hands back nullptr.
    return succeeds ? &playing : nullptr;
}

void Stop() {
    ++fake_music::stops;
    platform::headless::Log("ModStop");
}

}  // namespace music
