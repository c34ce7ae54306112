// Renders a module with our player through its C interface, for one pass of
// the song: up to the end of its order list, or up to where it comes back to
// a row it has already played. Linear interpolation unless asked otherwise
// (MOD_INTERP_).
#pragma once

#include <cstdint>
#include <span>

#include "rendering.h"

reference::Rendering RenderWithPlayer(std::span<const uint8_t> module, const reference::RenderSpan& span,
                                      int32_t interpolation = 1);
