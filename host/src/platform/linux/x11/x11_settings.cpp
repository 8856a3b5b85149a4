/*
 * Finds the desktop's double-click time by reading the XSETTINGS property that the settings
 * manager publishes on its window. Reader walks the raw bytes in the block's declared byte order
 * and refuses any read past the end. xsettings_integer skips the header, then steps over each
 * entry by its type until an integer entry matches the name. desktop_double_click_time finds the
 * manager and fetches the property, using the default whenever anything fails.
 */
#include "platform/linux/x11/x11_settings.hpp"

#include <string>

#include "platform/linux/x11/x11_support.hpp"

namespace marlowen::x11 {

namespace {

// Reads the fields of an XSETTINGS block in its declared byte order, refusing to pass its end.
class Reader {
  public:
    Reader(std::span<const unsigned char> data, bool big_endian)
        : m_data(data), m_big_endian(big_endian) {}

    bool skip(std::size_t n) {
        // Comparing against the space left, rather than computing m_at + n, cannot wrap: m_at
        // never exceeds the size.
        if (n > m_data.size() - m_at) return false;
        m_at += n;
        return true;
    }
    // Fields are padded to four bytes: 5 becomes 8, and 8 stays 8.
    bool skip_padded(std::size_t n) { return skip((n + 3) & ~std::size_t{3}); }

    std::optional<std::uint32_t> number(std::size_t bytes) {
        if (bytes > m_data.size() - m_at) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            // Bytes 01 02 give 0x0102 when big-endian and 0x0201 otherwise, because the
            // little-endian walk starts from the last byte.
            const std::size_t at = m_big_endian ? m_at + i : m_at + bytes - 1 - i;
            value = (value << 8) | m_data[at];
        }
        m_at += bytes;
        return value;
    }

    std::optional<std::string_view> text(std::size_t n) {
        if (n > m_data.size() - m_at) return std::nullopt;
        // The view points into data, so it is valid only while the caller's bytes live.
        std::string_view out(reinterpret_cast<const char*>(m_data.data() + m_at), n);
        if (!skip_padded(n)) return std::nullopt;
        return out;
    }

  private:
    std::span<const unsigned char> m_data;
    std::size_t m_at = 0;
    bool m_big_endian;
};

enum SettingType : std::uint32_t { kInteger = 0, kString = 1, kColor = 2 };

}  // namespace

std::optional<std::int32_t> xsettings_integer(std::span<const unsigned char> data,
                                              std::string_view name) {
    // Twelve bytes hold the header: the byte-order byte, three padding bytes, the serial and the
    // entry count.
    if (data.size() < 12) return std::nullopt;
    Reader in(data, data[0] != 0);
    if (!in.skip(4) || !in.number(4)) return std::nullopt;  // byte order and padding, serial
    const auto count = in.number(4);
    if (!count) return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto type = in.number(1);
        if (!type || !in.skip(1)) return std::nullopt;
        const auto name_length = in.number(2);
        if (!name_length) return std::nullopt;
        const auto setting = in.text(*name_length);
        if (!setting || !in.number(4)) return std::nullopt;  // last-change serial
        if (*type == kInteger) {
            const auto value = in.number(4);
            if (!value) return std::nullopt;
            // The first matching integer entry wins; a string or color entry with that name is
            // skipped.
            if (*setting == name) return static_cast<std::int32_t>(*value);
        } else if (*type == kString) {
            const auto length = in.number(4);
            if (!length || !in.skip_padded(*length)) return std::nullopt;
        } else if (*type == kColor) {
            if (!in.skip(8)) return std::nullopt;
        } else {
            // An unknown type's length is unknown, so the entries after it cannot be found.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::chrono::milliseconds desktop_double_click_time(Display* display) {
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
    const Atom selection_atom = XInternAtom(display, selection.c_str(), False);
    const Atom settings_atom = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    const Window owner = XGetSelectionOwner(display, selection_atom);
    if (owner == None) return kDefaultDoubleClickTime;
    // The settings manager may go away between the two requests: its error is trapped.
    const auto property = read_property(display, owner, settings_atom, 64 * 1024);
    failed_since_last_check(display);
    if (!property || property->format != 8) return kDefaultDoubleClickTime;
    const auto value = xsettings_integer(property->bytes, "Net/DoubleClickTime");
    if (!value || *value <= 0) return kDefaultDoubleClickTime;
    return std::chrono::milliseconds(*value);
}

}  // namespace marlowen::x11
