// Renders a module with libxmp: 48000 Hz, stereo 16-bit, linear
// interpolation unless asked otherwise (its nearest, linear and spline),
// one pass.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "rendering.h"

namespace reference {

Rendering RenderWithXmp(std::span<const uint8_t> module, const RenderSpan& span,
                        Interpolation interpolation = Interpolation::linear);
std::string XmpVersion();

}  // namespace reference
