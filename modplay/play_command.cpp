// Live playback through the sound card: the songs one after another, each
// once unless asked otherwise, with a status line and keys on the
// controlling terminal when there is one.
#include <chrono>
#include <cstdio>

#include "commands.h"
#include "modplayer.h"
#include "navigation.h"
#include "playlist.h"
#include "output/controls.h"
#include "output/runtime.h"
#include "song_timeline.h"
#include "status_line.h"
#include "stop_signals.h"
#include "terminal.h"

namespace modplay {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kFullVolume = 25;
constexpr int kKeyWaitMs = 50;
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

const char* const kKeyHelp =
    "keys: space pause  + - volume  left/right order  h/l or shift+left/right 5 s\n"
    "      n/p or up/down next/previous song  1-9,0 mute channel  shift+1-0 solo  ? keys  q quit\n";

enum class SongEnd { finished, next, previous, quit, stopped, noDevice, failed };

struct Playlist {
    std::vector<std::string> files;
    std::size_t index = 0;
};

// What one song's playback keeps between keys.
struct Session {
    Session(const Options& options, RawTerminal& terminal) : options(options), terminal(terminal) {}

    const Options& options;
    RawTerminal& terminal;
    SongTimeline timeline;
    Navigator navigator;
    PlayStatus status;
    Clock::time_point started = Clock::now();
    uint32_t knownMs = 0;  // elapsed at the last row the timeline knows
    uint32_t playerMsAtKnown = 0;
    std::optional<SongEnd> end;
    bool helpShown = false;
    int soloChannel = -1;  // the channel heard alone, or -1
};

uint32_t NowMs(const Session& session) {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - session.started).count());
}

// Where the song is in its pass: the time the timeline gives the row that
// sounds, or, for a row one pass never reaches, time counted on from the
// last row it knew.
uint32_t ElapsedMs(Session& session, uint32_t position) {
    const uint32_t playerMs = ModGetTime();
    if (const RowStamp* stamp = session.timeline.At(position)) {
        session.knownMs = stamp->timeMs;
        session.playerMsAtKnown = playerMs;
        session.status.speed = stamp->speed;
        session.status.bpm = stamp->bpm;
        return stamp->timeMs;
    }
    return session.knownMs + (playerMs - session.playerMsAtKnown);
}

void JumpTo(std::optional<uint32_t> order) {
    if (order) ModJumpToOrder(*order);
}

void ToggleMute(Session& session, int channel) {
    if (static_cast<uint32_t>(channel) >= session.timeline.channels) return;
    session.status.mutedChannels ^= uint64_t{1} << channel;
    session.soloChannel = -1;
    modplayer::SetMutedChannels(session.status.mutedChannels);
}

// Solo: every other channel muted; the same key again brings all back.
void ToggleSolo(Session& session, int channel) {
    const uint32_t channels = session.timeline.channels;
    if (static_cast<uint32_t>(channel) >= channels) return;
    const uint64_t all = channels >= 64 ? ~uint64_t{0} : (uint64_t{1} << channels) - 1;
    const uint64_t others = all & ~(uint64_t{1} << channel);
    uint64_t& muted = session.status.mutedChannels;
    const bool again = session.soloChannel == channel;
    muted = again ? 0 : others;
    session.soloChannel = again ? -1 : channel;
    modplayer::SetMutedChannels(muted);
}

void ApplyVolumeOrPause(Key key, PlayStatus& status) {
    if (key == Key::pause) {
        status.paused = !status.paused;
        status.paused ? ModPause() : ModResume();
    }
    if (key == Key::volumeUp && status.volume < kFullVolume) ModSetVolume(++status.volume);
    if (key == Key::volumeDown && status.volume > 0) ModSetVolume(--status.volume);
}

void Apply(Key key, Session& session) {
    const uint32_t position = ModGetPosition();
    const uint32_t order = position >> 16;
    const uint32_t now = NowMs(session);
    const SongTimeline& timeline = session.timeline;
    switch (key) {
        case Key::previousOrder: return JumpTo(session.navigator.StepOrders(-1, order, timeline.length, now));
        case Key::nextOrder: return JumpTo(session.navigator.StepOrders(1, order, timeline.length, now));
        case Key::seekBack:
            return JumpTo(
                session.navigator.SeekTime(-int64_t{kSeekStepMs}, order, ElapsedMs(session, position), timeline, now));
        case Key::seekForward:
            return JumpTo(session.navigator.SeekTime(kSeekStepMs, order, ElapsedMs(session, position), timeline, now));
        case Key::nextSong: session.end = SongEnd::next; return;
        case Key::previousSong: session.end = SongEnd::previous; return;
        case Key::quit: session.end = SongEnd::quit; return;
        case Key::help: session.helpShown = true; return;
        default: break;
    }
    if (MutedChannel(key) >= 0) ToggleMute(session, MutedChannel(key));
    if (SoloChannel(key) >= 0) ToggleSolo(session, SoloChannel(key));
    ApplyVolumeOrPause(key, session.status);
}

// "Erase to the end of the line" where the terminal understands it.
const char* EraseToLineEnd(const RawTerminal& terminal) { return terminal.erasesLines() ? "\x1b[K" : ""; }

void Draw(Session& session) {
    if (session.options.quiet) return;
    PlayStatus& status = session.status;
    if (session.helpShown) {
        session.terminal.Show(std::string("\r") + EraseToLineEnd(session.terminal) + kKeyHelp);
        session.helpShown = false;
    }
    status.title = ModGetTitle();
    status.position = ModGetPosition();
    status.timeMs = ElapsedMs(session, status.position);
    status.levels = ModGetLevels();
    const uint32_t order = status.position >> 16;
    status.patternRows = order < session.timeline.orderRows.size() ? session.timeline.orderRows[order] : 0;
    std::string line = FormatStatus(status);
    const auto columns = static_cast<std::size_t>(session.terminal.Columns());
    // A line that wraps could not be drawn over again.
    if (line.size() >= columns) line.resize(columns - 1);
    // Without "erase to the end of the line" spaces cover what the last
    // line left.
    if (!session.terminal.erasesLines()) line.resize(columns - 1, ' ');
    session.terminal.Show("\r" + line + EraseToLineEnd(session.terminal));
}

// Ctrl-Z: the terminal as it was, the sound held, and the same again in
// reverse once the shell continues the program.
void Suspend(Session& session) {
    session.terminal.Restore();
    if (!session.options.quiet) session.terminal.Show("\n");
    ModPause();
    SuspendSelf();
    if (!session.status.paused) ModResume();
    session.terminal.EnterRaw();
}

void Loop(Session& session) {
    Clock::time_point lastDraw{};
    while (!session.end) {
        if (StopSignal() != 0) {
            session.end = SongEnd::stopped;
            break;
        }
        if (TakeSuspendRequest()) Suspend(session);
        if (TakeContinued()) session.terminal.EnterRaw();
        if (modplayer::PlaybackEnded()) {
            session.end = SongEnd::finished;
            break;
        }
        const std::string input = session.terminal.ReadAvailable(kKeyWaitMs);
        for (Key key : DecodeKeys(input)) Apply(key, session);
        session.navigator.Heard(ModGetPosition() >> 16, NowMs(session));
        if (!input.empty() || Clock::now() - lastDraw >= kRedrawInterval) {
            Draw(session);
            lastDraw = Clock::now();
        }
    }
}

// One pass (or for ever with --loop) of a song already measured.
SongEnd PlayOnce(Session& session, const std::string& path) {
    session.end.reset();
    modplayer::SetMutedChannels(session.status.mutedChannels);
    ModSetVolume(session.status.volume);
    if (modplayer::StartPlayback(path.c_str(), 0, mfFile, !session.options.loop) == nullptr) {
        ReportError(path, "cannot be played: no audio device could be opened");
        return SongEnd::noDevice;
    }
    if (session.status.paused) ModPause();
    Loop(session);
    ModStop();
    if (!session.options.quiet) session.terminal.Show("\n");
    return *session.end;
}

SongEnd PlaySong(const Options& options, RawTerminal& terminal, const Playlist& playlist, PlayStatus& carried) {
    const std::string& path = playlist.files[playlist.index];
    Session session{options, terminal};
    session.status = carried;
    if (!MeasureSong(path, kOnePassLimitFrames, session.timeline)) {
        ReportModuleFailure(path);
        return SongEnd::failed;
    }
    PlayStatus& status = session.status;
    status.mutedChannels = 0;
    status.songLength = session.timeline.length;
    status.totalMs = session.timeline.TotalMs();
    status.endless = !session.timeline.ends;
    status.songNumber = playlist.files.size() > 1 ? static_cast<uint32_t>(playlist.index + 1) : 0;
    status.songCount = static_cast<uint32_t>(playlist.files.size());
    SongEnd end = SongEnd::finished;
    for (int pass = 0; pass <= options.repeat && end == SongEnd::finished; ++pass) end = PlayOnce(session, path);
    carried.volume = status.volume;
    carried.paused = status.paused;
    modplayer::SetMutedChannels(0);
    return end;
}

}  // namespace

int RunPlay(const Options& options) {
    Playlist playlist;
    std::vector<std::string> emptyFolders;
    playlist.files = ExpandInputs(options.inputs, &emptyFolders);
    for (const std::string& folder : emptyFolders) ReportError(folder, "no XM modules in this folder");
    if (options.shuffle) Shuffle(playlist.files);
    CatchSignals();
    int status = emptyFolders.empty() ? kExitOk : kExitModuleFailed;
    PlayStatus carried;
    {
        RawTerminal terminal;
        while (playlist.index < playlist.files.size()) {
            const SongEnd end = PlaySong(options, terminal, playlist, carried);
            if (end == SongEnd::noDevice) return kExitModuleFailed;
            if (end == SongEnd::failed) status = kExitModuleFailed;
            if (end == SongEnd::quit || end == SongEnd::stopped) break;
            if (end == SongEnd::previous) {
                if (playlist.index > 0) --playlist.index;
                continue;
            }
            ++playlist.index;
        }
    }
    if (StopSignal() != 0) EndBySignal(StopSignal());
    return status;
}

}  // namespace modplay
