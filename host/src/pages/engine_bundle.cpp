/*
 * Finds engine.js among the embedded engine files and inflates it.
 */
#include "pages/engine_bundle.hpp"

namespace marlowen {

std::optional<std::string> engine_bundle() {
    for (const EmbeddedPage& file : engine_files()) {
        if (file.name == "engine.js") return inflate_page(file);
    }
    return std::nullopt;
}

}  // namespace marlowen
