#pragma once

#include <expected>
#include <functional>
#include <string>

#include "base/json.hpp"

namespace marlowen {

// A command's reply: a JSON value, or a rejection with its text.
using CommandResult = std::expected<Json, std::string>;
using Reply = std::function<void(CommandResult)>;

}  // namespace marlowen
