// Renders a module with libopenmpt: 48000 Hz, stereo 16-bit, linear
// interpolation unless asked otherwise (its filters of 1, 2 and 4 taps), one
// pass without repeats.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "rendering.h"

namespace reference {

Rendering RenderWithOpenmpt(std::span<const uint8_t> module, const RenderSpan& span,
                            Interpolation interpolation = Interpolation::linear);
std::string OpenmptVersion();
// Whether libopenmpt takes the module as one it can play.
bool OpenmptLoads(std::span<const uint8_t> module);

}  // namespace reference
