/*
 * Turns the JSON arguments a page script sends with a command into typed values, or into a
 * rejection text that names the command, the key and what was wrong. Every reader first looks the
 * key up through find and then checks the JSON type before reading. A required reader rejects a
 * missing or null key, while an optional one returns an empty optional for it. The anchor reader
 * accepts two shapes, joins them into one Anchor, and only then reads the optional flags.
 */
#include "app/command_args.hpp"

#include <array>

#include "app/settings_store.hpp"

namespace marlowen {

// Returns a null pointer both when the record is not an object (an array, null or a number) and
// when the key is absent, so callers treat both as a missing argument.
const Json* CommandArgs::find(std::string_view key) const {
    if (!m_args.is_object()) return nullptr;
    const auto it = m_args.find(key);
    return it == m_args.end() ? nullptr : &*it;
}

// Example: key "w", command "place_card" and reason "expected a number" give: invalid argument `w`
// for command `place_card`: expected a number. It comes back as std::unexpected so that each
// reader can return it directly as its Decoded error.
std::unexpected<std::string> CommandArgs::invalid(std::string_view key,
                                                  std::string_view reason) const {
    std::string text = "invalid argument `";
    text.append(key).append("` for command `").append(m_command).append("`: ").append(reason);
    return std::unexpected(std::move(text));
}

// The checks run in order: presence, then object type, then the size check of settings_acceptable.
// The first one that fails gives the reason.
CommandArgs::Decoded<Json> CommandArgs::settings(std::string_view key) const {
    const Json* found = find(key);
    if (found == nullptr || found->is_null()) return invalid(key, "missing required key");
    if (!found->is_object()) return invalid(key, "expected an object");
    if (!settings_acceptable(*found)) return invalid(key, "the settings are too large");
    return *found;
}

// Integers are accepted too: a JSON 3 reads as 3.0.
CommandArgs::Decoded<double> CommandArgs::number(std::string_view key) const {
    const Json* found = find(key);
    if (found == nullptr || found->is_null()) return invalid(key, "missing required key");
    if (!found->is_number()) return invalid(key, "expected a number");
    return found->get<double>();
}

CommandArgs::Decoded<bool> CommandArgs::boolean(std::string_view key) const {
    const Json* found = find(key);
    if (found == nullptr || found->is_null()) return invalid(key, "missing required key");
    if (!found->is_boolean()) return invalid(key, "expected a boolean");
    return found->get<bool>();
}

// Missing and null both give an empty optional without error; only a value of another type is
// rejected.
CommandArgs::Decoded<std::optional<bool>> CommandArgs::optional_boolean(
    std::string_view key) const {
    const Json* found = find(key);
    if (found == nullptr || found->is_null()) return std::optional<bool>();
    if (!found->is_boolean()) return invalid(key, "expected a boolean");
    return std::optional<bool>(found->get<bool>());
}

CommandArgs::Decoded<std::string> CommandArgs::string(std::string_view key) const {
    const Json* found = find(key);
    if (found == nullptr || found->is_null()) return invalid(key, "missing required key");
    if (!found->is_string()) return invalid(key, "expected a string");
    return found->get<std::string>();
}

CommandArgs::Decoded<std::optional<std::string>> CommandArgs::optional_string(
    std::string_view key) const {
    const Json* found = find(key);
    if (found == nullptr || found->is_null()) return std::optional<std::string>();
    if (!found->is_string()) return invalid(key, "expected a string");
    return std::optional<std::string>(found->get<std::string>());
}

CommandArgs::Decoded<Anchor> CommandArgs::anchor(std::string_view key) const {
    const Json* found = find(key);
    if (found == nullptr || found->is_null()) return invalid(key, "missing required key");
    // Both shapes read x, y, w and h in this order into numbers[0..3], and the first member or
    // element that fails is the one named.
    static constexpr std::array<const char*, 4> kMembers{"x", "y", "w", "h"};
    std::array<double, 4> numbers{};
    const Json* physical = nullptr;
    const Json* known = nullptr;
    // In the object form, keys other than these are ignored; physical and known are only noted
    // here and are checked after both forms join.
    if (found->is_object()) {
        for (std::size_t i = 0; i < kMembers.size(); ++i) {
            const auto it = found->find(kMembers[i]);
            if (it == found->end() || !it->is_number()) {
                return invalid(key, std::string("member \"") + kMembers[i] + "\" must be a number");
            }
            numbers[i] = it->get<double>();
        }
        if (const auto it = found->find("physical"); it != found->end()) physical = &*it;
        if (const auto it = found->find("known"); it != found->end()) known = &*it;
    } else if (found->is_array() && (found->size() == 4 || found->size() == 5)) {
        for (std::size_t i = 0; i < kMembers.size(); ++i) {
            const Json& element = (*found)[i];
            if (!element.is_number()) {
                return invalid(key, "element " + std::to_string(i) + " must be a number");
            }
            numbers[i] = element.get<double>();
        }
        if (found->size() == 5) physical = &(*found)[4];
    } else {
        return invalid(key, "expected an object with x, y, w and h, or an array of 4 or 5");
    }
    Anchor anchor{numbers[0], numbers[1], numbers[2], numbers[3], false};
    // A null physical or known counts as absent and leaves the flag as it was built on the line
    // above.
    if (physical != nullptr && !physical->is_null()) {
        if (!physical->is_boolean()) return invalid(key, "\"physical\" must be a boolean");
        anchor.physical = physical->get<bool>();
    }
    if (known != nullptr && !known->is_null()) {
        if (!known->is_boolean()) return invalid(key, "\"known\" must be a boolean");
        anchor.known = known->get<bool>();
    }
    return anchor;
}

std::string unknown_command_text(std::string_view command) {
    std::string text = "unknown command `";
    text.append(command).append("`");
    return text;
}

}  // namespace marlowen
