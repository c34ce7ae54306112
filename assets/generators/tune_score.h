// The demo tune, written as text for the score reader (score.h).
#pragma once

namespace assets {

const char* TuneScore();

}  // namespace assets
