// Renders a module with our player through its offline rendering interface,
// for one pass of the song: up to the end of its order list, or up to where
// it comes back to a row it has already played.
#pragma once

#include <cstdint>
#include <span>

#include "rendering.h"

reference::Rendering RenderWithPlayer(std::span<const uint8_t> module, const reference::RenderSpan& span);
