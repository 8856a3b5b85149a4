#pragma once

#include <cstdint>
#include <string_view>

namespace marlowen {

// What an offered selection says of its text: which of the text types the program reads its
// owner announced. Only those are kept, as one bit each, so that an owner that announces
// thousands of types (or one type a thousand times) costs no memory.
class OfferedText {
  public:
    void note(std::string_view mime);
    bool any() const { return m_offered != 0; }
    // The preferred text type among those announced; nullptr when there is none.
    const char* best() const;

  private:
    std::uint8_t m_offered = 0;
};

}  // namespace marlowen
