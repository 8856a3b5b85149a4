#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace marlowen {

// The longest selection, in code points after trimming, that is worth reading as a timestamp.
inline constexpr std::size_t kMaxSelectionCodePoints = 300;

// The selection as it goes into the event: UTF-8 with every malformed sequence replaced by
// U+FFFD, Unicode White_Space removed from both ends. Nothing when that leaves no text or more
// than kMaxSelectionCodePoints code points.
std::optional<std::string> clean_selection_text(std::string_view utf8);

// ISO 8859-1 (the X11 STRING type) to UTF-8.
std::string latin1_to_utf8(std::string_view latin1);

}  // namespace marlowen
