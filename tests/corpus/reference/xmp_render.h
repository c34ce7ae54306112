// Renders a module with libxmp: 48000 Hz, stereo 16-bit, linear
// interpolation, one pass.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "rendering.h"

namespace reference {

Rendering RenderWithXmp(std::span<const uint8_t> module, const RenderSpan& span);
std::string XmpVersion();

}  // namespace reference
