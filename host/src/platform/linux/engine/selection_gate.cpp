/*
 * Decides whether a selection needs the pages by asking the engine script's `selection` function.
 * Its context starts lazily and is kept until release().
 */
#include "platform/linux/engine/selection_gate.hpp"

#include "pages/engine_bundle.hpp"
#include "platform/linux/engine/jsc_engine.hpp"

namespace marlowen {

SelectionGate::SelectionGate() = default;
SelectionGate::~SelectionGate() = default;

bool SelectionGate::wants_page(const std::string& settings, const std::string& event) {
    if (!m_engine) {
        // Made on the first selection that needs it: most quiet periods see none.
        const auto bundle = engine_bundle();
        // Any failure answers true and leaves m_engine empty, so the next selection tries to start
        // the engine again.
        if (!bundle) return true;
        auto started = JscEngine::start(*bundle, "marlowen");
        if (!started) return true;
        m_engine = std::move(*started);
    }
    const auto outcome = m_engine->call("selection", {settings, event});
    if (!outcome) return true;
    return *outcome == "pill" || *outcome == "card";
}

void SelectionGate::release() { m_engine.reset(); }

}  // namespace marlowen
