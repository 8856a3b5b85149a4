#include "watcher/offered_text.hpp"

#include <array>
#include <cstddef>

namespace marlowen {
namespace {

// In the order of preference; the X11 names are what XWayland's programs offer.
constexpr std::array<const char*, 5> kTextTypes = {"text/plain;charset=utf-8", "UTF8_STRING",
                                                   "text/plain", "STRING", "TEXT"};
static_assert(kTextTypes.size() <= 8, "one bit of OfferedText each");

}  // namespace

void OfferedText::note(std::string_view mime) {
    for (std::size_t i = 0; i < kTextTypes.size(); ++i) {
        if (mime == kTextTypes[i]) m_offered = static_cast<std::uint8_t>(m_offered | (1u << i));
    }
}

const char* OfferedText::best() const {
    for (std::size_t i = 0; i < kTextTypes.size(); ++i) {
        if (m_offered & (1u << i)) return kTextTypes[i];
    }
    return nullptr;
}

}  // namespace marlowen
