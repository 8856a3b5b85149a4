#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marlowen {

// The script engine takes UTF-8 text only, and a log may hold any bytes. Each byte that begins
// no valid sequence (and each NUL) is handed over as U+FFFD and counts one UTF-16 unit, as a
// character of the Basic Plane does; a character beyond it counts two. Positions the engine
// gives back are mapped to the original bytes with the same count, so those bytes are written
// back untouched.

// The text as the engine takes it.
std::string engine_text(std::string_view bytes);

// Walks the original bytes by UTF-16 units.
class Utf16Walker {
  public:
    explicit Utf16Walker(std::string_view bytes) : m_bytes(bytes) {}
    // The byte offset of the unit `units` (not before the last one asked for); the end of the
    // text when it lies past it, and a whole character's start when it falls inside one.
    std::size_t byte_at(std::size_t units);

  private:
    std::string_view m_bytes;
    std::size_t m_byte = 0;
    std::size_t m_unit = 0;
};

}  // namespace marlowen
