// modplay live on a terminal: tmux runs it in a window of its own, the
// tests press keys with send-keys and read the screen with capture-pane.
// SDL's dummy driver stands in for the sound card and keeps real time.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>

#include "modplay_harness.h"

namespace {

using namespace modplay_test;

constexpr auto kStartBound = 20s;
constexpr auto kKeyBound = 5s;

// Rows of 2.4 s: the song stays in an order for minutes unless sent on.
xmw::ModuleDef SlowSong() { return SongOfOrders(10, 64, 31, 32); }
// Orders of 1.92 s.
xmw::ModuleDef QuickOrders() { return SongOfOrders(10, 16, 6, 125); }
// One order of 0.96 s.
xmw::ModuleDef ShortSong() { return SongOfOrders(1, 8, 6, 125); }

bool Playing(const std::string& screen) { return ShownOrder(screen) >= 0; }

std::function<bool(const std::string&)> ShowsOrder(int order) {
    return [order](const std::string& screen) { return ShownOrder(screen) == order; };
}

// What stty says of line editing and echo, as "modes: icanon echo".
const char* const kShowModes =
    "echo \"modes: $(stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon -e echo -e -echo | tr '\\n' ' ')\"";

class ModplayTerminal : public ModplayFolder {
protected:
    // An interactive bash with job control, as a user has.
    std::unique_ptr<Tmux> Bash() {
        auto tmux = std::make_unique<Tmux>("exec bash --norc --noprofile -i");
        std::string screen;
        EXPECT_TRUE(tmux->WaitForText("$", kStartBound, screen)) << screen;
        return tmux;
    }
    void Run(const Tmux& tmux, const std::string& line) {
        tmux.Type(line);
        tmux.Keys("Enter");
    }
};

TEST_F(ModplayTerminal, CtrlCEndsWithStatus130AndStopsTheShellLoop) {
    const std::string song = WriteModule("slow.xm", SlowSong());
    auto tmux = Bash();
    Run(*tmux, "for i in 1 2; do \"$MODPLAY\" " + Quote(song) + "; echo \"round $i ended\"; done");
    std::string screen;
    ASSERT_TRUE(tmux->WaitFor(Playing, kStartBound, screen)) << screen;
    tmux->Keys("C-c");
    Run(*tmux, "echo \"status=$?\"");
    EXPECT_TRUE(tmux->WaitForText("status=130", kKeyBound, screen)) << screen;
    EXPECT_EQ(screen.find("round 1 ended"), std::string::npos) << screen;
    Run(*tmux, kShowModes);
    EXPECT_TRUE(tmux->WaitForText("modes: icanon echo", kKeyBound, screen)) << screen;
}

TEST_F(ModplayTerminal, FiveQuickPressesMoveFiveOrders) {
    const std::string song = WriteModule("slow.xm", SlowSong());
    Tmux tmux("\"$MODPLAY\" " + Quote(song) + "; echo status=$?; sleep 60");
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor(ShowsOrder(0), kStartBound, screen)) << screen;
    tmux.Keys("Right Right Right Right Right");
    EXPECT_TRUE(tmux.WaitFor(ShowsOrder(5), kKeyBound, screen)) << screen;
    tmux.Keys("Left Left");
    EXPECT_TRUE(tmux.WaitFor(ShowsOrder(3), kKeyBound, screen)) << screen;
    tmux.Keys("q");
    EXPECT_TRUE(tmux.WaitForText("status=0", kKeyBound, screen)) << screen;
}

// The status line and the keys use the terminal, wherever standard output
// goes.
TEST_F(ModplayTerminal, KeysWorkWithStandardOutputRedirected) {
    const std::string song = WriteModule("slow.xm", SlowSong());
    Tmux tmux("\"$MODPLAY\" " + Quote(song) + " >" + Quote(Path("out.txt")) + "; echo status=$?; " + kShowModes +
              "; sleep 60");
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor(ShowsOrder(0), kStartBound, screen)) << screen;
    tmux.Keys("Right");
    EXPECT_TRUE(tmux.WaitFor(ShowsOrder(1), kKeyBound, screen)) << screen;
    tmux.Keys("q");
    EXPECT_TRUE(tmux.WaitForText("status=0", kKeyBound, screen)) << screen;
    EXPECT_TRUE(tmux.WaitForText("modes: icanon echo", kKeyBound, screen)) << screen;
    EXPECT_EQ(ReadFile(Path("out.txt")), "");
}

TEST_F(ModplayTerminal, KeysStillWorkAfterCtrlZAndFg) {
    const std::string song = WriteModule("slow.xm", SlowSong());
    auto tmux = Bash();
    Run(*tmux, "\"$MODPLAY\" " + Quote(song));
    std::string screen;
    ASSERT_TRUE(tmux->WaitFor(ShowsOrder(0), kStartBound, screen)) << screen;
    tmux->Keys("C-z");
    ASSERT_TRUE(tmux->WaitForText("Stopped", kKeyBound, screen)) << screen;
    Run(*tmux, std::string("clear; ") + kShowModes);
    EXPECT_TRUE(tmux->WaitForText("modes: icanon echo", kKeyBound, screen)) << screen;
    Run(*tmux, "clear; fg");
    ASSERT_TRUE(tmux->WaitFor(ShowsOrder(0), kKeyBound, screen)) << screen;
    // No Enter: the keys must arrive one by one.
    tmux->Keys("Right Right");
    EXPECT_TRUE(tmux->WaitFor(ShowsOrder(2), kKeyBound, screen)) << screen;
    tmux->Keys("q");
    Run(*tmux, "echo \"status=$?\"");
    EXPECT_TRUE(tmux->WaitForText("status=0", kKeyBound, screen)) << screen;
}

// The shell here does not look after the terminal, so what modplay leaves
// is what the user gets.
TEST_F(ModplayTerminal, EveryStopSignalRestoresTheTerminal) {
    const std::string song = WriteModule("slow.xm", SlowSong());
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string pidFile = Path("pid");
        std::filesystem::remove(pidFile);
        Tmux tmux("sh -c 'echo $$ >" + pidFile + "; exec \"$MODPLAY\" " + song + "'; echo status=$?; " + kShowModes +
                  "; sleep 60");
        std::string screen;
        ASSERT_TRUE(tmux.WaitFor(Playing, kStartBound, screen)) << screen;
        kill(std::atoi(ReadFile(pidFile).c_str()), signal);
        EXPECT_TRUE(tmux.WaitForText("status=" + std::to_string(128 + signal), kKeyBound, screen)) << screen;
        EXPECT_TRUE(tmux.WaitForText("modes: icanon echo", kKeyBound, screen)) << screen;
    }
}

TEST_F(ModplayTerminal, PlaysOnceByDefaultAndForEverWithLoop) {
    const std::string song = WriteModule("short.xm", ShortSong());
    Tmux once("\"$MODPLAY\" " + Quote(song) + "; echo status=$?; sleep 60");
    std::string screen;
    EXPECT_TRUE(once.WaitForText("status=0", kStartBound, screen)) << screen;

    Tmux looping("\"$MODPLAY\" --loop " + Quote(song) + "; echo status=$?; sleep 60");
    ASSERT_TRUE(looping.WaitFor(Playing, kStartBound, screen)) << screen;
    std::this_thread::sleep_for(3s);
    screen = looping.Screen();
    EXPECT_EQ(screen.find("status="), std::string::npos) << screen;
    looping.Keys("q");
    EXPECT_TRUE(looping.WaitForText("status=0", kKeyBound, screen)) << screen;
}

// order/length row/rows elapsed/total, speed and BPM.
TEST_F(ModplayTerminal, StatusLineShowsTotalsAndTempo) {
    const std::string song = WriteModule("slow.xm", SlowSong());
    Tmux tmux("\"$MODPLAY\" " + Quote(song) + "; echo status=$?; sleep 60");
    std::string screen;
    EXPECT_TRUE(tmux.WaitForText(" 000/010 00/64  0:00/25:50  spd 31 bpm 32  vol 25", kStartBound, screen)) << screen;
}

TEST_F(ModplayTerminal, NextAndPreviousSongs) {
    const std::string a = WriteModule("a.xm", SlowSong());
    std::filesystem::create_directories(Path("more"));
    WriteModule("more/b.xm", SlowSong());
    WriteModule("more/c.xm", SlowSong());
    Tmux tmux("\"$MODPLAY\" " + Quote(a) + " " + Quote(Path("more")) + "; echo status=$?; sleep 60");
    std::string screen;
    const auto shows = [&](const std::string& text) { return tmux.WaitForText(text, kKeyBound * 2, screen); };
    EXPECT_TRUE(shows("[1/3] ")) << screen;
    tmux.Keys("n");
    EXPECT_TRUE(shows("[2/3] ")) << screen;
    tmux.Keys("Up");
    EXPECT_TRUE(shows("[3/3] ")) << screen;
    tmux.Keys("Down");
    EXPECT_TRUE(shows("[2/3] ")) << screen;
    tmux.Keys("p");
    EXPECT_TRUE(shows("[1/3] ")) << screen;
    tmux.Keys("Escape");
    EXPECT_TRUE(shows("status=0")) << screen;
}

TEST_F(ModplayTerminal, MuteSoloAndHelpKeys) {
    const std::string song = WriteModule("slow.xm", SlowSong());
    Tmux tmux("\"$MODPLAY\" " + Quote(song) + "; echo status=$?; sleep 60");
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor(Playing, kStartBound, screen)) << screen;
    tmux.Keys("1");
    EXPECT_TRUE(tmux.WaitForText("  mute 1  ", kKeyBound, screen)) << screen;
    tmux.Keys("@");  // solo channel 2
    EXPECT_TRUE(tmux.WaitForText("  mute 1  ", kKeyBound, screen)) << screen;
    tmux.Keys("!");  // solo channel 1
    EXPECT_TRUE(tmux.WaitForText("  mute 2  ", kKeyBound, screen)) << screen;
    tmux.Keys("!");  // all heard again
    EXPECT_TRUE(
        tmux.WaitFor([](const std::string& s) { return s.find("mute") == std::string::npos; }, kKeyBound, screen))
        << screen;
    tmux.Type("?");  // quoted: a lone ? is a pattern to the shell
    EXPECT_TRUE(tmux.WaitForText("keys: space pause", kKeyBound, screen)) << screen;
    tmux.Keys("q");
    EXPECT_TRUE(tmux.WaitForText("status=0", kKeyBound, screen)) << screen;
}

// h/l and Shift+arrows move 5 s, to the order holding that time.
TEST_F(ModplayTerminal, SeeksByTime) {
    const std::string song = WriteModule("quick.xm", QuickOrders());
    Tmux tmux("\"$MODPLAY\" " + Quote(song) + "; echo status=$?; sleep 60");
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor(ShowsOrder(0), kStartBound, screen)) << screen;
    // From under 1.92 s to 15 s and more: order 7 or 8.
    tmux.Keys("l S-Right C-Right");
    EXPECT_TRUE(
        tmux.WaitFor([](const std::string& s) { return ShownOrder(s) == 7 || ShownOrder(s) == 8; }, kKeyBound, screen))
        << screen;
    const int reached = ShownOrder(screen);
    tmux.Keys("h h");
    EXPECT_TRUE(tmux.WaitFor([&](const std::string& s) { return ShownOrder(s) >= 2 && ShownOrder(s) <= reached - 4; },
                             kKeyBound, screen))
        << screen;
    tmux.Keys("q");
    EXPECT_TRUE(tmux.WaitForText("status=0", kKeyBound, screen)) << screen;
}

}  // namespace

namespace {

// Sound is not written onto a terminal, as compressors refuse to.
TEST_F(ModplayTerminal, RenderingToATerminalIsRefusedWithAHint) {
    const std::string song = WriteModule("short.xm", ShortSong());
    Tmux tmux("\"$MODPLAY\" --render - " + Quote(song) + "; echo status=$?; sleep 60");
    std::string screen;
    EXPECT_TRUE(tmux.WaitForText("status=1", kStartBound, screen)) << screen;
    EXPECT_NE(screen.find("modplay: -: standard output is a terminal"), std::string::npos) << screen;
    EXPECT_NE(screen.find("> FILE or | PROGRAM"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("RIFF"), std::string::npos) << screen;
}

// Started with '&', the player runs in the background; `fg` sends no signal
// to a job that runs, yet the keys must work from then on.
TEST_F(ModplayTerminal, KeysWorkAfterStartingInTheBackgroundAndFg) {
    const std::string song = WriteModule("slow.xm", SlowSong());
    auto tmux = Bash();
    Run(*tmux, "\"$MODPLAY\" " + Quote(song) + " &");
    std::string screen;
    ASSERT_TRUE(tmux->WaitForText("[1] ", kStartBound, screen)) << screen;
    std::this_thread::sleep_for(1s);
    Run(*tmux, "clear; fg");
    ASSERT_TRUE(tmux->WaitFor(ShowsOrder(0), kStartBound, screen)) << screen;
    tmux->Keys("Right");
    EXPECT_TRUE(tmux->WaitFor(ShowsOrder(1), kKeyBound, screen)) << screen;
    tmux->Keys("q");
    Run(*tmux, "echo \"status=$?\"");
    EXPECT_TRUE(tmux->WaitForText("status=0", kKeyBound, screen)) << screen;
    Run(*tmux, kShowModes);
    EXPECT_TRUE(tmux->WaitForText("modes: icanon echo", kKeyBound, screen)) << screen;
}

// Over a slow link the Right arrow's "ESC [ C" may come as ESC, then "[C"
// tens of milliseconds later: one key, not Escape (quit) and two letters.
TEST_F(ModplayTerminal, AnArrowSplitByASlowLinkIsStillAnArrow) {
    const std::string song = WriteModule("slow.xm", SlowSong());
    Tmux tmux("\"$MODPLAY\" " + Quote(song) + "; echo status=$?; sleep 60");
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor(ShowsOrder(0), kStartBound, screen)) << screen;
    tmux.KeysThenText("Escape", 30ms, "[C");
    EXPECT_TRUE(tmux.WaitFor(ShowsOrder(1), kKeyBound, screen)) << screen;
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(tmux.Screen().find("status="), std::string::npos) << tmux.Screen();
    tmux.Keys("Escape");
    EXPECT_TRUE(tmux.WaitForText("status=0", kKeyBound, screen)) << screen;
}

// A narrow terminal shortens the title and the meters first; the place,
// the time, the pause mark and the mutes stay.
TEST_F(ModplayTerminal, ANarrowTerminalKeepsPlaceTimePauseAndMutes) {
    xmw::ModuleDef module = SlowSong();
    module.title = "a rather long title";
    const std::string song = WriteModule("slow.xm", module);
    Tmux tmux("\"$MODPLAY\" " + Quote(song) + "; echo status=$?; sleep 60", 60);
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor(ShowsOrder(0), kStartBound, screen)) << screen;
    tmux.Keys("Space 1 2");
    EXPECT_TRUE(tmux.WaitForText("[paused]", kKeyBound, screen)) << screen;
    EXPECT_TRUE(tmux.WaitForText("  mute 1,2", kKeyBound, screen)) << screen;
    EXPECT_NE(screen.find("000/010 00/64  0:0"), std::string::npos) << screen;
    EXPECT_NE(screen.find("a rather"), std::string::npos) << screen;
    tmux.Keys("q");
    EXPECT_TRUE(tmux.WaitForText("status=0", kKeyBound, screen)) << screen;
}

// The file name shows beside the title, and in its place when there is none.
TEST_F(ModplayTerminal, TheFileNameShowsWhilePlaying) {
    xmw::ModuleDef titled = SlowSong();
    titled.title = "Titled";
    Tmux tmux("\"$MODPLAY\" " + Quote(WriteModule("nameless.xm", SlowSong())) + " " +
              Quote(WriteModule("named.xm", titled)) + "; echo status=$?; sleep 60");
    std::string screen;
    EXPECT_TRUE(tmux.WaitForText("[1/2] nameless.xm  000/010", kStartBound, screen)) << screen;
    tmux.Keys("n");
    EXPECT_TRUE(tmux.WaitForText("[2/2] Titled (named.xm)  000/010", kKeyBound, screen)) << screen;
    tmux.Keys("q");
    EXPECT_TRUE(tmux.WaitForText("status=0", kKeyBound, screen)) << screen;
}

// Rows 0 and 1 loop 15 times over (about 7 s): the time shown is the sound
// played, which runs on inside the loop.
TEST_F(ModplayTerminal, TimeRunsOnInsideAPatternLoop) {
    xmw::ModuleDef module = SongOfOrders(1, 16, 12, 125);
    module.patterns[0].at(0, 0, 2).effect = 0x0E;
    module.patterns[0].at(0, 0, 2).param = 0x60;
    module.patterns[0].at(1, 0, 2) = {0, 0, 0, 0x0E, 0x6F};
    Tmux tmux("\"$MODPLAY\" " + Quote(WriteModule("loop.xm", module)) + "; echo status=$?; sleep 60");
    std::string screen;
    // 32 rows of the loop and 14 after it, of 0.24 s each.
    const auto inTheLoopAt3s = [](const std::string& s) {
        return s.find("000/001 00/16  0:03/0:11") != std::string::npos ||
               s.find("000/001 01/16  0:03/0:11") != std::string::npos;
    };
    EXPECT_TRUE(tmux.WaitFor(inTheLoopAt3s, kStartBound, screen)) << screen;
    tmux.Keys("q");
    EXPECT_TRUE(tmux.WaitForText("status=0", kKeyBound, screen)) << screen;
}

// h and l go to the very time, also within one long order.
TEST_F(ModplayTerminal, SeeksByTimeWithinALongOrder) {
    const std::string song = WriteModule("slow.xm", SlowSong());
    Tmux tmux("\"$MODPLAY\" " + Quote(song) + "; echo status=$?; sleep 60");
    std::string screen;
    ASSERT_TRUE(tmux.WaitForText("000/010 00/64  0:00/", kStartBound, screen)) << screen;
    tmux.Keys("l l");
    EXPECT_TRUE(tmux.WaitForText("000/010 04/64  0:10/", kKeyBound, screen)) << screen;
    tmux.Keys("h");
    EXPECT_TRUE(tmux.WaitForText("000/010 02/64  0:05/", kKeyBound, screen)) << screen;
    tmux.Keys("q");
    EXPECT_TRUE(tmux.WaitForText("status=0", kKeyBound, screen)) << screen;
}

}  // namespace
