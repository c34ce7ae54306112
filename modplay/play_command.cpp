// Live playback through the sound card: on a terminal with a status line and
// keys, otherwise once through the song and out.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "commands.h"
#include "modplayer.h"
#include "output/module_info.h"
#include "output/runtime.h"
#include "status_line.h"
#include "stop_signals.h"
#include "terminal.h"

namespace modplay {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kFullVolume = 25;
constexpr int kKeyWaitMs = 50;
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
constexpr auto kEndWait = std::chrono::milliseconds(20);

struct Session {
    PlayStatus status;
    bool quit = false;
};

bool SongOver() { return StopSignalled() || modplayer::PlaybackEnded(); }

void Apply(Key key, Session& session) {
    PlayStatus& status = session.status;
    const uint32_t order = ModGetPosition() >> 16;
    switch (key) {
        case Key::pause:
            status.paused = !status.paused;
            status.paused ? ModPause() : ModResume();
            break;
        case Key::volumeUp:
            if (status.volume < kFullVolume) ModSetVolume(++status.volume);
            break;
        case Key::volumeDown:
            if (status.volume > 0) ModSetVolume(--status.volume);
            break;
        case Key::previousOrder:
            ModJumpToOrder(order > 0 ? order - 1 : 0);
            break;
        case Key::nextOrder:
            ModJumpToOrder(order + 1);
            break;
        case Key::quit:
            session.quit = true;
            break;
    }
}

void Draw(PlayStatus& status, const RawTerminal& terminal) {
    status.title = ModGetTitle();
    status.position = ModGetPosition();
    status.timeMs = ModGetTime();
    status.levels = ModGetLevels();
    std::string line = FormatStatus(status);
    const auto columns = static_cast<std::size_t>(TerminalColumns(STDOUT_FILENO));
    // A line that wraps could not be drawn over again.
    if (line.size() >= columns) line.resize(columns - 1);
    // Without "erase to the end of the line" spaces cover what the last
    // line left.
    if (!terminal.erasesLines()) line.resize(columns - 1, ' ');
    std::printf(terminal.erasesLines() ? "\r%s\x1b[K" : "\r%s", line.c_str());
    std::fflush(stdout);
}

void PlayWithStatusLine(const RawTerminal& terminal) {
    Session session;
    Clock::time_point lastDraw{};
    while (!session.quit && !SongOver()) {
        const std::string input = terminal.ReadAvailable(kKeyWaitMs);
        for (Key key : DecodeKeys(input)) Apply(key, session);
        if (!input.empty() || Clock::now() - lastDraw >= kRedrawInterval) {
            Draw(session.status, terminal);
            lastDraw = Clock::now();
        }
    }
    std::printf("\n");
}

void PlayToEnd() {
    while (!SongOver()) std::this_thread::sleep_for(kEndWait);
}

void PlayOnTerminal() {
    const RawTerminal terminal(STDIN_FILENO);
    terminal.active() ? PlayWithStatusLine(terminal) : PlayToEnd();
}

}  // namespace

int RunPlay(const Options& options) {
    const char* path = options.module.c_str();
    modplayer::ModuleInfo info{};
    if (!modplayer::ReadModuleInfo(path, 0, mfFile, kOnePassLimitFrames, info))
        return ReportModuleFailure(options.module);
    const bool onTerminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    const bool onePass = options.noLoop || !onTerminal;
    CatchStopSignals();
    ModSetVolume(kFullVolume);
    if (modplayer::StartPlayback(path, 0, mfFile, onePass) == nullptr) {
        ReportError(options.module, "cannot be played: no audio device could be opened");
        return kExitModuleFailed;
    }
    onTerminal ? PlayOnTerminal() : PlayToEnd();
    ModStop();
    return kExitOk;
}

}  // namespace modplay
