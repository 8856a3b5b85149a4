#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pages/embedded_pages.hpp"

namespace marlowen {

// Generated at build time: the engine's script as the command line runs it (engine.js).
const std::vector<EmbeddedPage>& engine_files();

// The engine's script, inflated; nothing when it is missing or damaged.
std::optional<std::string> engine_bundle();

}  // namespace marlowen
