// The things modplay does with modules. Each returns the exit status.
#pragma once

#include <cstdint>
#include <string>

#include "options.h"

namespace modplay {

inline constexpr int kExitOk = 0;
inline constexpr int kExitModuleFailed = 1;
inline constexpr int kExitUsage = 2;

int RunInfo(const Options& options);
int RunRender(const Options& options);
int RunPlay(const Options& options);

// Prints "modplay: WHAT: PROBLEM" on standard error.
void ReportError(const std::string& what, const std::string& problem);

// Exit status for a module that the player failed to load with `error`
// (MOD_ERR_*): says why on standard error, as the player tells it.
int ReportModuleFailure(const std::string& path, int error);

// Prints "modplay: PROBLEM" and where to find help; the usage exit status.
int ReportUsageError(const std::string& problem);

}  // namespace modplay
