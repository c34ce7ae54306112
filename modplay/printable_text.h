// Text from modules and file names made fit for a terminal that shows
// UTF-8: nothing that the terminal would take as a control reaches it.
#pragma once

#include <cstddef>
#include <string>

namespace modplay {

// A name as a tracker stored it: valid UTF-8 stays UTF-8, anything else is
// read as code page 437 (the DOS trackers' own). Control bytes become '?',
// trailing spaces go.
std::string TrackerText(const std::string& stored);

// A file name as given: valid UTF-8 stays as it is; each byte that is not
// part of valid UTF-8, and each control character, becomes '?'.
std::string PrintableText(const std::string& text);

// The characters of UTF-8 text: the columns it takes on a terminal, wide
// characters aside.
std::size_t TextWidth(const std::string& utf8);

// The first `columns` characters of UTF-8 text.
std::string CutToWidth(const std::string& utf8, std::size_t columns);

}  // namespace modplay
