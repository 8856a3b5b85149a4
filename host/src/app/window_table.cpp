/*
 * Finds a window's spec by label with a linear scan of kWindowTable.
 */
#include "app/window_table.hpp"

namespace marlowen {

const WindowSpec* window_spec(std::string_view label) {
    for (const WindowSpec& spec : kWindowTable) {
        if (spec.label == label) return &spec;
    }
    return nullptr;
}

}  // namespace marlowen
