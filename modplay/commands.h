// The things modplay does with modules. Each returns the exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"

namespace modplay {

inline constexpr int kExitOk = 0;
inline constexpr int kExitModuleFailed = 1;
inline constexpr int kExitUsage = 2;

inline constexpr uint64_t kFramesPerSecond = 48000;
// A pass that never returns to a row it played (possible only with odd
// pattern loops) is cut here rather than rendered forever.
inline constexpr uint64_t kOnePassLimitFrames = 3600 * kFramesPerSecond;

int RunInfo(const Options& options);
int RunRender(const Options& options);
int RunPlay(const Options& options);

// Prints "modplay: WHAT: PROBLEM" on standard error.
void ReportError(const std::string& what, const std::string& problem);

// Exit status for a module that the player just failed to load: says why on
// standard error, as the player tells it (cannot open, not an XM module, ...).
int ReportModuleFailure(const std::string& path);

// Prints "modplay: PROBLEM" and where to find help; the usage exit status.
int ReportUsageError(const std::string& problem);

// A file's bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace modplay
