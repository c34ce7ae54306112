/*
 * Parses a text score into XM pattern definitions. ScoreReader takes it line by line. A "bar" line
 * opens a named bar that may continue over later lines until it holds kStepsPerBar steps. A
 * "pattern" line expects one line per layout channel, in order, each naming kBarsPerPattern bars
 * or "-". ParseStep turns each step token into a cell, and Words drops '#' comments. The first
 * error throws a runtime_error naming the line.
 */
#include "score.h"

#include <map>
#include <sstream>
#include <stdexcept>

namespace assets {

namespace {

constexpr uint8_t kKeyOff = xm::kKeyOffNote;
// NoteNumber("C4") gives 4 * 12 + 0 + 1 = 49.
constexpr uint8_t kNoteC4 = 49;
constexpr uint8_t kTonePortamento = xm::Effect::tonePortamento;

struct Bar {
    std::vector<xmw::Cell> steps;
};

// Marked noreturn so callers can end a branch with it.
[[noreturn]] void Fail(int line, const std::string& what) {
    throw std::runtime_error("score line " + std::to_string(line) + ": " + what);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Letters up to Z serve as effect commands; callers limit parameter digits to 15.
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;  // effect letters go past F
    return -1;
}

// "A4", "C#5": XM note number, 1 = C-0; 0 if not a note.
uint8_t NoteNumber(const std::string& name) {
    // Indexed by the letter minus 'A'.
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0;
    int semitone = semitones[name[0] - 'A'];
    std::size_t at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    }
    // The octave is one digit from 0 to 7 and must end the name: "C#5" gives 5 * 12 + 1 + 1 = 62,
    // and "B7" gives the top note, 96.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '7') return 0;
    int note = (name[at] - '0') * 12 + semitone + 1;
    return note >= 1 && note <= 96 ? static_cast<uint8_t>(note) : 0;
}

// Returns 0 for any other letter; the layout's 0 for an unknown name is treated the same.
uint8_t KitInstrument(char c, const ScoreLayout& layout) {
    switch (c) {
        case 'k': return layout.instrumentNumber("kick");
        case 's': return layout.instrumentNumber("snare");
        case 'h': return layout.instrumentNumber("hat");
        case 'c': return layout.instrumentNumber("crash");
        default: return 0;
    }
}

xmw::Cell ParseStep(const std::string& token, uint8_t barInstrument, const xmw::Cell& previous,
                    const ScoreLayout& layout, int line) {
    // A head, then any number of "@volume" and ":effect" fields in any order; a later field of the
    // same kind overrides an earlier one.
    std::size_t suffix = token.find_first_of("@:");
    std::string head = token.substr(0, suffix);
    xmw::Cell cell;
    // Repeats the previous step's effect and parameter without a note; the first step of a bar
    // repeats an empty cell.
    if (head == "~") {
        cell.effect = previous.effect;
        cell.param = previous.param;
    } else if (head == "^") {
        cell.note = kKeyOff;
    } else if (head.size() == 1 && KitInstrument(head[0], layout)) {
        cell.note = kNoteC4;
        cell.instrument = KitInstrument(head[0], layout);
    } else if (head != ".") {
        cell.note = NoteNumber(head);
        if (!cell.note) Fail(line, "unknown step '" + token + "'");
        if (!barInstrument) Fail(line, "note '" + token + "' in a bar without an instrument");
        cell.instrument = barInstrument;
    }
    while (suffix != std::string::npos) {
        std::size_t next = token.find_first_of("@:", suffix + 1);
        std::string field = token.substr(suffix + 1, next == std::string::npos ? std::string::npos : next - suffix - 1);
        if (token[suffix] == '@') {
            if (field.empty() || field.size() > 2 || field.find_first_not_of("0123456789") != std::string::npos)
                Fail(line, "bad volume in '" + token + "'");
            int volume = std::stoi(field);
            if (volume > 64) Fail(line, "volume above 64 in '" + token + "'");
            // XM's set-volume column: "@32" gives 0x30.
            cell.volume = static_cast<uint8_t>(0x10 + volume);
        } else {
            // A command digit up to Z, then two hex digits: ":308" gives effect 3, parameter 0x08.
            if (field.size() != 3 || HexDigit(field[0]) < 0 || HexDigit(field[1]) < 0 || HexDigit(field[1]) > 15 ||
                HexDigit(field[2]) < 0 || HexDigit(field[2]) > 15)
                Fail(line, "bad effect in '" + token + "'");
            cell.effect = static_cast<uint8_t>(HexDigit(field[0]));
            cell.param = static_cast<uint8_t>(HexDigit(field[1]) * 16 + HexDigit(field[2]));
        }
        suffix = next;
    }
    // With tone portamento the note is only the slide target, so no instrument is given.
    if (cell.effect == kTonePortamento && cell.note && cell.note != kKeyOff) cell.instrument = 0;
    return cell;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    // A word starting with '#' ends the line's words.
    for (std::string w; in >> w && w[0] != '#';) words.push_back(w);
    return words;
}

class ScoreReader {
public:
    explicit ScoreReader(const ScoreLayout& layout) : layout_(layout) {}

    std::vector<xmw::PatternDef> Read(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            ++lineNumber_;
            std::vector<std::string> words = Words(line);
            if (!words.empty()) Take(words);
        }
        // Lines have run out while a bar or a pattern's channel lines are still unfinished.
        if (openBar_) Fail(lineNumber_, "bar '" + openBarName_ + "' has fewer than 16 steps");
        if (channelsLeft_) Fail(lineNumber_, "pattern lacks channels");
        // Numbers skipped when a higher pattern was opened are left as empty placeholders and
        // rejected here.
        for (std::size_t i = 0; i < patterns_.size(); ++i)
            if (patterns_[i].cells.empty()) Fail(lineNumber_, "pattern " + std::to_string(i) + " is missing");
        return patterns_;
    }

private:
    // An open bar takes whole lines as steps, so "bar" or "pattern" there fails as an unknown
    // step; pending channel lines come next.
    void Take(const std::vector<std::string>& words) {
        if (openBar_) return AddSteps(words, 0);
        if (channelsLeft_) return AddChannel(words);
        if (words[0] == "bar") return OpenBar(words);
        if (words[0] == "pattern") return OpenPattern(words);
        Fail(lineNumber_, "expected 'bar' or 'pattern'");
    }

    void OpenBar(const std::vector<std::string>& words) {
        if (words.size() < 3) Fail(lineNumber_, "bar needs a name and an instrument");
        if (bars_.count(words[1])) Fail(lineNumber_, "bar '" + words[1] + "' defined twice");
        // With "-" only drums, rests, key-offs and effects are allowed; ParseStep rejects notes.
        barInstrument_ = words[2] == "-" ? 0 : layout_.instrumentNumber(words[2]);
        if (words[2] != "-" && !barInstrument_) Fail(lineNumber_, "unknown instrument '" + words[2] + "'");
        openBar_ = true;
        openBarName_ = words[1];
        // Created before AddSteps, which looks the bar up by name.
        bars_[openBarName_] = Bar{};
        AddSteps(words, 3);
    }

    void AddSteps(const std::vector<std::string>& words, std::size_t from) {
        std::vector<xmw::Cell>& steps = bars_[openBarName_].steps;
        for (std::size_t i = from; i < words.size(); ++i) {
            if (steps.size() == kStepsPerBar) Fail(lineNumber_, "bar '" + openBarName_ + "' has more than 16 steps");
            xmw::Cell previous = steps.empty() ? xmw::Cell{} : steps.back();
            steps.push_back(ParseStep(words[i], barInstrument_, previous, layout_, lineNumber_));
        }
        // Stays open until the bar is full, so the next line continues it.
        openBar_ = steps.size() < kStepsPerBar;
    }

    void OpenPattern(const std::vector<std::string>& words) {
        if (words.size() < 2 || words[1].find_first_not_of("0123456789") != std::string::npos)
            Fail(lineNumber_, "pattern needs a number");
        std::size_t number = std::stoul(words[1]);
        if (number > 255) Fail(lineNumber_, "pattern number above 255");
        // Resizing makes empty placeholders; a non-empty entry means the number was already
        // written.
        if (patterns_.size() <= number) patterns_.resize(number + 1);
        if (!patterns_[number].cells.empty()) Fail(lineNumber_, "pattern " + words[1] + " written twice");
        pattern_ = &patterns_[number];
        pattern_->rows = kStepsPerBar * kBarsPerPattern;
        pattern_->cells.assign(static_cast<std::size_t>(pattern_->rows) * layout_.channelNames.size(), xmw::Cell{});
        channelsLeft_ = layout_.channelNames.size();
    }

    void AddChannel(const std::vector<std::string>& words) {
        // The first channel line after "pattern" gets channel 0.
        std::size_t channel = layout_.channelNames.size() - channelsLeft_;
        int channels = static_cast<int>(layout_.channelNames.size());
        if (words[0] != layout_.channelNames[channel])
            Fail(lineNumber_, "expected channel " + layout_.channelNames[channel]);
        if (words.size() != 1 + kBarsPerPattern) Fail(lineNumber_, "a channel line names 4 bars");
        for (int b = 0; b < kBarsPerPattern; ++b) {
            const std::string& name = words[1 + b];
            // "-" leaves that quarter of the channel as empty cells.
            if (name == "-") continue;
            auto bar = bars_.find(name);
            if (bar == bars_.end()) Fail(lineNumber_, "unknown bar '" + name + "'");
            for (int s = 0; s < kStepsPerBar; ++s)
                pattern_->at(b * kStepsPerBar + s, static_cast<int>(channel), channels) = bar->second.steps[s];
        }
        --channelsLeft_;
    }

    const ScoreLayout& layout_;
    int lineNumber_ = 0;
    std::map<std::string, Bar> bars_;
    bool openBar_ = false;
    std::string openBarName_;
    uint8_t barInstrument_ = 0;
    std::vector<xmw::PatternDef> patterns_;
    // Points into patterns_, which only OpenPattern resizes, and OpenPattern cannot run while
    // channel lines are pending.
    xmw::PatternDef* pattern_ = nullptr;
    std::size_t channelsLeft_ = 0;
};

}  // namespace

// A fresh reader for each call, so no bars or patterns carry over between scores.
std::vector<xmw::PatternDef> ParseScore(const std::string& text, const ScoreLayout& layout) {
    return ScoreReader(layout).Read(text);
}

}  // namespace assets
