#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.hpp"
#include "base/json.hpp"

namespace marlowen {

// Reads a command's named arguments. An optional argument may be missing or null; a required
// one that is missing, or any argument of the wrong JSON type, gives the rejection text, which
// names the command and the key.
class CommandArgs {
  public:
    CommandArgs(std::string_view command, const Json& args) : m_command(command), m_args(args) {}

    template <typename T>
    using Decoded = std::expected<T, std::string>;

    // A settings record: an object small enough for settings.json (settings_acceptable).
    Decoded<Json> settings(std::string_view key) const;
    // JSON integers and fractions alike, as a double.
    Decoded<double> number(std::string_view key) const;
    Decoded<bool> boolean(std::string_view key) const;
    Decoded<std::optional<bool>> optional_boolean(std::string_view key) const;
    Decoded<std::string> string(std::string_view key) const;
    Decoded<std::optional<std::string>> optional_string(std::string_view key) const;
    // An object {"x", "y", "w", "h", "physical"?} or an array of 4 or 5 in that order.
    Decoded<Anchor> anchor(std::string_view key) const;

  private:
    const Json* find(std::string_view key) const;
    std::unexpected<std::string> invalid(std::string_view key, std::string_view reason) const;

    std::string_view m_command;
    const Json& m_args;
};

std::string unknown_command_text(std::string_view command);

}  // namespace marlowen
