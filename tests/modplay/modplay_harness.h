// Running the modplay program in the tests: with its output in files, or
// live on a terminal that tmux keeps (keys in with send-keys, screen out
// with capture-pane).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "playback_fixtures.h"

namespace modplay_test {

using namespace std::chrono_literals;

// The program the tests run; MODPLAY_UNDER_TEST names another build of it
// (an older one, to see a test fail there).
inline std::string Executable() {
    const char* other = std::getenv("MODPLAY_UNDER_TEST");
    return other != nullptr && *other != '\0' ? other : MODPLAY_EXECUTABLE;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A folder of its own for each test, removed with everything in it.
class ModplayFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "_" + test->name();
        for (char& c : name)
            if (c == '/') c = '_';
        folder_ = ::testing::TempDir() + "modplay_" + std::to_string(getpid()) + "_" + name;
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    std::string WriteModule(const std::string& name, const xmw::ModuleDef& module) {
        const std::vector<uint8_t> bytes = xmw::WriteXm(module);
        WriteFile(Path(name), std::string(bytes.begin(), bytes.end()));
        return Path(name);
    }

private:
    std::string folder_;
};

struct RunResult {
    int status;  // exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Runs `shellLine` (sh syntax) with modplay's path in $MODPLAY.
inline RunResult RunShell(const std::string& shellLine, const std::string& scratch) {
    const std::string out = scratch + ".out";
    const std::string err = scratch + ".err";
    const std::string command = "MODPLAY=" + Quote(Executable()) + "; export MODPLAY; { " + shellLine + "; } >" +
                                Quote(out) + " 2>" + Quote(err);
    const int raw = std::system(command.c_str());
    RunResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), ReadFile(out), ReadFile(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return result;
}

inline RunResult RunModplay(const std::vector<std::string>& arguments, const std::string& scratch) {
    std::string line = "\"$MODPLAY\"";
    for (const std::string& argument : arguments) line += " " + Quote(argument);
    return RunShell(line, scratch);
}

// Rows of `ticks` ticks at `bpm`, a note at the start of each order.
inline xmw::ModuleDef SongOfOrders(int orders, uint16_t rows, uint16_t ticks, uint16_t bpm) {
    xmw::PatternDef pattern = fixtures::Pattern(rows);
    pattern.at(0, 0, 1) = {fixtures::kNoteC4, 1, 0, 0, 0};
    xmw::ModuleDef module = fixtures::Module(2, {pattern}, ticks, bpm);
    module.orders = std::vector<uint8_t>(static_cast<std::size_t>(orders), 0);
    return module;
}

// A tmux server of the test's own, with one window of `columns` x 12
// (160 unless said) running `command` under sh. Its environment has SDL's dummy audio driver. Each
// server has a socket name of its own: a new server on the name of one just
// killed can meet it still exiting ("server exited unexpectedly").
class Tmux {
public:
    explicit Tmux(const std::string& command, int columns = 160) : socket_(NewSocketName()) {
        Call("kill-server 2>/dev/null");
        Call("new-session -d -x " + std::to_string(columns) + " -y 12 " +
             Quote("export SDL_AUDIODRIVER=dummy MODPLAY=" + Quote(Executable()) + " PS1='$ '; " + command));
    }
    ~Tmux() { Call("kill-server 2>/dev/null"); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Keys in tmux's names (Right, C-c, Enter) or literal text.
    void Keys(const std::string& keys) const { Call("send-keys -t 0 " + keys); }
    void Type(const std::string& text) const { Call("send-keys -t 0 -l " + Quote(text)); }
    // `keys`, then `text` after `gap`, timed by the tmux server itself (its
    // command queue waits for run-shell), so a busy machine starting tmux
    // clients slowly does not stretch the gap.
    void KeysThenText(const std::string& keys, std::chrono::milliseconds gap, const std::string& text) const {
        const std::string sleep = "sleep " + std::to_string(gap.count() / 1000.0);
        Call("send-keys -t 0 " + keys + " \\; run-shell " + Quote(sleep) + " \\; send-keys -t 0 -l " + Quote(text));
    }

    std::string Screen() const {
        const std::string file = ::testing::TempDir() + socket_ + ".screen";
        Call("capture-pane -p -t 0 >" + Quote(file));
        const std::string screen = ReadFile(file);
        std::remove(file.c_str());
        return screen;
    }

    // Waits up to `bound` for the screen to satisfy `test`; the screen
    // last seen either way.
    bool WaitFor(const std::function<bool(const std::string&)>& test, std::chrono::milliseconds bound,
                 std::string& screen) const {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        do {
            screen = Screen();
            if (test(screen)) return true;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    bool WaitForText(const std::string& text, std::chrono::milliseconds bound, std::string& screen) const {
        return WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; }, bound, screen);
    }

    // The process id of the shell in the window.
    int ShellPid() const {
        const std::string file = ::testing::TempDir() + socket_ + ".pid";
        Call("display-message -p -t 0 '#{pane_pid}' >" + Quote(file));
        const int pid = std::atoi(ReadFile(file).c_str());
        std::remove(file.c_str());
        return pid;
    }

private:
    static std::string NewSocketName() {
        static int made = 0;
        return "modplay_test_" + std::to_string(getpid()) + "_" + std::to_string(made++);
    }

    void Call(const std::string& arguments) const {
        const std::string command = "env -u TMUX tmux -L " + socket_ + " " + arguments;
        if (std::system(command.c_str()) != 0 && arguments.rfind("kill-server", 0) != 0)
            ADD_FAILURE() << "tmux failed: " << arguments;
    }

    std::string socket_;
};

// The order shown by the status line ("title  ORD/LEN ROW/ROWS ..."), or -1.
inline int ShownOrder(const std::string& screen) {
    std::smatch match;
    static const std::regex place(R"(  (\d{3})/\d+ )");
    std::string last;
    for (auto it = std::sregex_iterator(screen.begin(), screen.end(), place); it != std::sregex_iterator(); ++it)
        last = (*it)[1];
    return last.empty() ? -1 : std::atoi(last.c_str());
}

}  // namespace modplay_test
