// Live playback through the sound card: the songs one after another, each
// once unless asked otherwise, with a status line and keys on the
// controlling terminal when there is one.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "modplayer.h"
#include "module_source.h"
#include "navigation.h"
#include "playlist.h"
#include "printable_text.h"
#include "status_line.h"
#include "stop_signals.h"
#include "terminal.h"

namespace modplay {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kFullVolume = 25;
constexpr int kKeyWaitMs = 50;
// How long the rest of an escape sequence may take to arrive after its
// start before a lone Escape counts as the key.
constexpr auto kSequenceWait = std::chrono::milliseconds(100);
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
// The sound's time advances by about a poll between two looks; a bigger
// step is a seek, not sound.
constexpr uint64_t kLongestSoundStepMs = 1000;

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
    Player player;
    ModInfo info{};
    int64_t passMs = -1;  // one pass; -1: the song never ends
    bool looping = false;
    Navigator navigator;
    PlayStatus status;
    Clock::time_point started = Clock::now();
    uint64_t lastHeardMs = 0;
    uint64_t playedMs = 0;  // sound heard, seeks aside: what --seconds counts
    std::optional<SongEnd> end;
    bool helpShown = false;
    int soloChannel = -1;  // the channel heard alone, or -1
};

uint32_t NowMs(const Session& session) {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - session.started).count());
}

ModStatus Sounding(const Session& session) {
    ModStatus status;
    ModPlayerGetStatus(session.player.get(), &status);
    return status;
}

void SetMuted(Session& session, uint64_t muted) {
    session.status.mutedChannels = muted;
    ModPlayerSetMutedChannels(session.player.get(), muted);
}

void ToggleMute(Session& session, int channel) {
    if (static_cast<uint32_t>(channel) >= session.info.channels) return;
    session.soloChannel = -1;
    SetMuted(session, session.status.mutedChannels ^ uint64_t{1} << channel);
}

// Solo: every other channel muted; the same key again brings all back.
void ToggleSolo(Session& session, int channel) {
    const uint32_t channels = session.info.channels;
    if (static_cast<uint32_t>(channel) >= channels) return;
    const uint64_t all = channels >= 64 ? ~uint64_t{0} : (uint64_t{1} << channels) - 1;
    const uint64_t others = all & ~(uint64_t{1} << channel);
    const bool again = session.soloChannel == channel;
    session.soloChannel = again ? -1 : channel;
    SetMuted(session, again ? 0 : others);
}

void ApplyVolumeOrPause(Key key, Session& session) {
    PlayStatus& status = session.status;
    ModPlayer* player = session.player.get();
    if (key == Key::pause) {
        status.paused = !status.paused;
        status.paused ? ModPlayerPause(player) : ModPlayerResume(player);
    }
    if (key == Key::volumeUp && status.volume < kFullVolume) ModPlayerSetVolume(player, ++status.volume);
    if (key == Key::volumeDown && status.volume > 0) ModPlayerSetVolume(player, --status.volume);
}

void StepOrders(Session& session, int delta) {
    const std::optional<uint32_t> order = session.navigator.StepOrders(delta, Sounding(session).order,
                                                                       session.info.songLength, NowMs(session));
    if (order) ModPlayerSeekOrder(session.player.get(), *order, 0);
}

// Exactly to the time asked for. Looping, the song has no last time.
void SeekBy(Session& session, int64_t deltaMs) {
    const int64_t lastMs = session.looping ? -1 : session.passMs;
    const int64_t aim = session.navigator.SeekTime(deltaMs, Sounding(session).milliseconds, lastMs, NowMs(session));
    ModPlayerSeekTime(session.player.get(), aim);
}

void Apply(Key key, Session& session) {
    switch (key) {
        case Key::previousOrder: return StepOrders(session, -1);
        case Key::nextOrder: return StepOrders(session, 1);
        case Key::seekBack: return SeekBy(session, -int64_t{kSeekStepMs});
        case Key::seekForward: return SeekBy(session, kSeekStepMs);
        case Key::nextSong: session.end = SongEnd::next; return;
        case Key::previousSong: session.end = SongEnd::previous; return;
        case Key::quit: session.end = SongEnd::quit; return;
        case Key::help: session.helpShown = true; return;
        default: break;
    }
    if (MutedChannel(key) >= 0) ToggleMute(session, MutedChannel(key));
    if (SoloChannel(key) >= 0) ToggleSolo(session, SoloChannel(key));
    ApplyVolumeOrPause(key, session);
}

// "Erase to the end of the line" where the terminal understands it.
const char* EraseToLineEnd(const RawTerminal& terminal) { return terminal.erasesLines() ? "\x1b[K" : ""; }

void Draw(Session& session, const ModStatus& sounding) {
    if (session.options.quiet) return;
    PlayStatus& status = session.status;
    if (session.helpShown) {
        session.terminal.Show(std::string("\r") + EraseToLineEnd(session.terminal) + kKeyHelp);
        session.helpShown = false;
    }
    status.position = sounding.order << 16 | sounding.row;
    status.patternRows = sounding.patternRows;
    status.timeMs = static_cast<uint32_t>(sounding.milliseconds);
    status.speed = sounding.speed;
    status.bpm = sounding.bpm;
    status.levels = uint32_t{sounding.levels[0]} << 16 | sounding.levels[1];
    const auto columns = static_cast<std::size_t>(session.terminal.Columns());
    // A line that wraps could not be drawn over again.
    std::string line = FormatStatus(status, columns - 1);
    // Without "erase to the end of the line" spaces cover what the last
    // line left.
    if (!session.terminal.erasesLines()) line.resize(line.size() + (columns - 1 - TextWidth(line)), ' ');
    session.terminal.Show("\r" + line + EraseToLineEnd(session.terminal));
}

// Ctrl-Z: the terminal as it was, the sound held, and the same again in
// reverse once the shell continues the program.
void Suspend(Session& session) {
    session.terminal.Restore();
    if (!session.options.quiet) session.terminal.Show("\n");
    ModPlayerPause(session.player.get());
    SuspendSelf();
    if (!session.status.paused) ModPlayerResume(session.player.get());
    session.terminal.EnterRaw();
}

// The keys that arrived: an escape sequence cut by a slow link waits a
// little for its rest.
std::string ReadKeys(const RawTerminal& terminal) {
    std::string input = terminal.ReadAvailable(kKeyWaitMs);
    const auto deadline = Clock::now() + kSequenceWait;
    while (EndsInsideSequence(input) && Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        input += terminal.ReadAvailable(static_cast<int>(left.count()) + 1);
    }
    return input;
}

// Counts the sound heard for --seconds; true once that much is heard.
bool HeardEnough(Session& session, const ModStatus& sounding) {
    const uint64_t now = sounding.milliseconds;
    if (now >= session.lastHeardMs && now - session.lastHeardMs <= kLongestSoundStepMs)
        session.playedMs += now - session.lastHeardMs;
    session.lastHeardMs = now;
    return session.options.seconds && static_cast<double>(session.playedMs) >= *session.options.seconds * 1000;
}

void Loop(Session& session) {
    Clock::time_point lastDraw{};
    session.lastHeardMs = Sounding(session).milliseconds;
    while (!session.end) {
        if (StopSignal() != 0) {
            session.end = SongEnd::stopped;
            break;
        }
        if (TakeSuspendRequest()) Suspend(session);
        if (TakeContinued()) session.terminal.EnterRaw();
        session.terminal.FollowForeground();
        const ModStatus sounding = Sounding(session);
        if (sounding.ended || HeardEnough(session, sounding)) {
            session.end = SongEnd::finished;
            break;
        }
        const std::string input = ReadKeys(session.terminal);
        for (Key key : DecodeKeys(input)) Apply(key, session);
        session.navigator.Heard(sounding.order, sounding.milliseconds, NowMs(session));
        if (!input.empty() || Clock::now() - lastDraw >= kRedrawInterval) {
            Draw(session, Sounding(session));
            lastDraw = Clock::now();
        }
    }
}

// One pass (or for ever with --loop) from where the player stands.
SongEnd PlayOnce(Session& session) {
    ModPlayer* player = session.player.get();
    session.end.reset();
    ModPlayerSetMutedChannels(player, session.status.mutedChannels);
    ModPlayerSetVolume(player, session.status.volume);
    if (session.status.paused) ModPlayerPause(player);
    if (ModPlayerStart(player) != MOD_OK) {
        std::fprintf(stderr,
                     "modplay: no audio device could be opened (SDL_AUDIODRIVER chooses another driver; "
                     "--render writes a file instead)\n");
        return SongEnd::noDevice;
    }
    Loop(session);
    ModPlayerStop(player);
    if (!session.options.quiet) session.terminal.Show("\n");
    return *session.end;
}

// Looping for ever with --loop, and with --seconds until they are heard.
bool Loops(const Options& options) { return options.loop || (options.seconds && !options.noLoop); }

SongEnd PlaySong(const Options& options, RawTerminal& terminal, const Playlist& playlist, PlayStatus& carried) {
    const std::string& path = playlist.files[playlist.index];
    Session session{options, terminal};
    int error = MOD_OK;
    session.looping = Loops(options);
    session.player = LoadPlayer(SettingsOf(options, session.looping ? -1 : 0), path, error);
    if (!session.player) {
        ReportModuleFailure(path, error);
        return SongEnd::failed;
    }
    if (!GoToStart(session.player.get(), options, path)) return SongEnd::failed;
    ModPlayerGetInfo(session.player.get(), &session.info);
    session.passMs = ModPlayerDuration(session.player.get());
    PlayStatus& status = session.status;
    status = carried;
    status.mutedChannels = 0;
    status.title = TrackerText(session.info.title);
    status.fileName = path == "-" ? "standard input" : std::filesystem::path(path).filename().string();
    status.songLength = session.info.songLength;
    status.totalMs = session.passMs >= 0 ? static_cast<uint32_t>(session.passMs) : 0;
    status.endless = session.passMs < 0;
    status.songNumber = playlist.files.size() > 1 ? static_cast<uint32_t>(playlist.index + 1) : 0;
    status.songCount = static_cast<uint32_t>(playlist.files.size());
    SongEnd end = PlayOnce(session);
    // Each repeat begins at the start of the song.
    for (int pass = 1; pass <= options.repeat && end == SongEnd::finished; ++pass) {
        ModPlayerSeekTime(session.player.get(), 0);
        end = PlayOnce(session);
    }
    carried.volume = status.volume;
    carried.paused = status.paused;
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
