/*
 * Renders an XM module to interleaved 16-bit stereo with either our player or libopenmpt, then
 * cuts each tick into kWindowsPerTick windows that skip the note-start ramp. Each window becomes
 * an RMS level per side plus a pitch read from zero crossings. WindowLevels divides these by the
 * level of a calibration note rendered once per player, so the two players' scales can be compared
 * directly. CompareLevels then checks the chosen windows and builds a failure table when any of
 * them disagree.
 */
#include "rule_render.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "modplayer.h"
#include "xm_writer.h"

namespace rules {

namespace {

constexpr uint32_t kSettleFrames = 300;  // past both players' note-start ramps
// (2400 - 300) / 3 = 700 frames per window.
constexpr uint32_t kWindowFrames = (kTickFrames - kSettleFrames) / kWindowsPerTick;
// Below this loudness a window's stereo position means nothing.
constexpr double kQuiet = 0.1;

// The output is zero-filled first, so a render that ends early is padded with silence to the full
// tick count; it is empty only when the module fails to load.
std::vector<int16_t> RenderWith(const std::vector<uint8_t>& module, uint32_t ticks, bool openmpt) {
    const size_t frames = size_t{ticks} * kTickFrames;
    std::vector<int16_t> out(frames * 2, 0);
    if (openmpt) {
        openmpt_module* mod = openmpt_module_create_from_memory2(module.data(), module.size(), nullptr, nullptr,
                                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
        if (mod == nullptr) return {};
        // A filter length of 2 selects linear interpolation in libopenmpt.
        openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2);
        // Zero repeats plays the song once, so the end of the song stops the read loop.
        openmpt_module_set_repeat_count(mod, 0);
        size_t done = 0;
        while (done < frames) {
            size_t count = openmpt_module_read_interleaved_stereo(mod, kRate, frames - done, out.data() + 2 * done);
            if (count == 0) break;
            done += count;
        }
        openmpt_module_destroy(mod);
        return out;
    }
    if (!ModRenderStart(module.data(), uint32_t(module.size()), mfMemory | mfNoLoop)) return {};
    size_t done = 0;
    int16_t block[MOD_BLOCK_FRAMES * 2];
    while (done < frames) {
        uint32_t count = ModRenderBlock(block);
        size_t take = std::min<size_t>(count, frames - done);
        std::copy(block, block + 2 * take, out.data() + 2 * done);
        done += take;
        // A block shorter than MOD_BLOCK_FRAMES means our player has reached the end.
        if (count < MOD_BLOCK_FRAMES) break;
    }
    ModStop();
    return out;
}

// Mid-channel value of frame f.
double Mid(const std::vector<int16_t>& frames, size_t f) { return (double(frames[2 * f]) + frames[2 * f + 1]) / 2; }

// Cycles per second between the first and the last rising zero crossing of
// the window, each placed between its two frames.
double Frequency(const std::vector<int16_t>& frames, size_t first, size_t count) {
    double firstCrossing = -1, lastCrossing = -1;
    // Starting at -1 counts the gaps between crossings, so n crossings make n - 1 cycles.
    int cycles = -1;
    for (size_t f = first + 1; f < first + count; ++f) {
        double before = Mid(frames, f - 1), after = Mid(frames, f);
        if (!(before < 0 && after >= 0)) continue;
        // The crossing is placed by linear interpolation between the two frames: before -50 and
        // after 50 at f = 10 give 9.5.
        double at = double(f - 1) + (-before) / (after - before);
        if (firstCrossing < 0) firstCrossing = at;
        lastCrossing = at;
        ++cycles;
    }
    // For example, crossings at 10, 74 and 138 give 2 cycles over 128 frames, which is 2 * 48000 /
    // 128 = 750 Hz.
    return cycles > 0 ? cycles * double(kRate) / (lastCrossing - firstCrossing) : 0;
}

std::vector<Level> RawLevels(const std::vector<int16_t>& frames) {
    std::vector<Level> levels;
    // Any trailing partial tick is dropped.
    const size_t ticks = frames.size() / 2 / kTickFrames;
    for (size_t tick = 0; tick < ticks; ++tick) {
        for (uint32_t w = 0; w < kWindowsPerTick; ++w) {
            // Windows start 300, 1000 and 1700 frames into the tick.
            size_t first = tick * kTickFrames + kSettleFrames + w * kWindowFrames;
            double left = 0, right = 0;
            for (size_t f = first; f < first + kWindowFrames; ++f) {
                left += double(frames[2 * f]) * frames[2 * f];
                right += double(frames[2 * f + 1]) * frames[2 * f + 1];
            }
            levels.push_back({std::sqrt(left / kWindowFrames), std::sqrt(right / kWindowFrames),
                              Frequency(frames, first, kWindowFrames)});
        }
    }
    return levels;
}

// One centred square-wave note at full volume, the unit of loudness.
std::vector<uint8_t> CalibrationModule() {
    xmw::ModuleDef module;
    module.channels = 1;
    module.speed = 6;
    module.bpm = kBpm;
    xmw::PatternDef pattern;
    pattern.rows = 4;
    pattern.at(0, 0, 1) = {49, 1, 0, 0, 0};
    module.patterns.push_back(pattern);
    xmw::InstrumentDef instrument;
    instrument.samples.push_back(Square());
    module.instruments.push_back(instrument);
    return xmw::WriteXm(module);
}

Level Unit(bool openmpt) {
    std::vector<Level> levels = RawLevels(RenderWith(CalibrationModule(), 4, openmpt));
    // Index 6 is tick 2, window 0, well inside the held note; if the render failed, the unit {1,
    // 1} leaves levels unscaled.
    return levels.size() > 6 ? levels[6] : Level{1, 1};
}

// Where between left (0) and right (1) a window sounds; both players pan XM
// linearly.
double StereoPosition(const Level& level) {
    return level.left + level.right > 0 ? level.right / (level.left + level.right) : 0.5;
}

}  // namespace

std::vector<int16_t> RenderOurs(const std::vector<uint8_t>& module, uint32_t ticks) {
    return RenderWith(module, ticks, false);
}

std::vector<int16_t> RenderOpenmpt(const std::vector<uint8_t>& module, uint32_t ticks) {
    return RenderWith(module, ticks, true);
}

std::vector<Level> WindowLevels(const std::vector<int16_t>& frames, bool openmpt) {
    // Both units are rendered once, on the first call, and reused by every later comparison.
    static const Level ourUnit = Unit(false), openmptUnit = Unit(true);
    const Level unit = openmpt ? openmptUnit : ourUnit;
    std::vector<Level> levels = RawLevels(frames);
    for (Level& level : levels) level = {level.left / unit.left, level.right / unit.right, level.frequency};
    return levels;
}

// Only a window's position within its tick counts: with kLastWindow (bit 2), windows 2, 5, 8 and
// so on are compared.
bool Compared(size_t window, const Checks& checks) { return (checks.windows >> (window % kWindowsPerTick)) & 1; }

bool Agree(const Level& ours, const Level& openmpt, const Checks& checks) {
    const double loudOurs = (ours.left + ours.right) / 2, loudTheirs = (openmpt.left + openmpt.right) / 2;
    // Loudness is the mean of the two sides, and it is compared before any quiet check.
    if (std::abs(loudOurs - loudTheirs) > checks.tolerance) return false;
    // When either side is quiet, its stereo position and pitch are not measured reliably, so only
    // loudness is compared.
    if (loudOurs <= kQuiet || loudTheirs <= kQuiet) return true;
    if (checks.pan && std::abs(StereoPosition(ours) - StereoPosition(openmpt)) > checks.tolerance) return false;
    if (checks.pitch &&
        std::abs(ours.frequency - openmpt.frequency) > checks.pitchTolerance * std::max(openmpt.frequency, 1.0))
        return false;
    return true;
}

std::string CompareLevels(const std::vector<Level>& ours, const std::vector<Level>& openmpt, const Checks& checks) {
    // Renders of different lengths never agree, but the table still lists every window.
    bool agree = ours.size() == openmpt.size();
    for (size_t i = 0; agree && i < ours.size(); ++i)
        agree = !Compared(i, checks) || Agree(ours[i], openmpt[i], checks);
    if (agree) return {};
    std::string table = "tick.window    ours: L     R     Hz    libopenmpt: L     R     Hz\n";
    char line[160];
    for (size_t i = 0; i < std::max(ours.size(), openmpt.size()); ++i) {
        // A window that only one player rendered is shown as -1 on the other side.
        Level a = i < ours.size() ? ours[i] : Level{-1, -1}, b = i < openmpt.size() ? openmpt[i] : Level{-1, -1};
        std::snprintf(line, sizeof line, "%4zu.%zu%s  %5.3f %5.3f %7.1f    %5.3f %5.3f %7.1f\n", i / kWindowsPerTick,
                      i % kWindowsPerTick, !Compared(i, checks) || Agree(a, b, checks) ? "  " : " *", a.left, a.right,
                      a.frequency, b.left, b.right, b.frequency);
        table += line;
    }
    return table;
}

}  // namespace rules
