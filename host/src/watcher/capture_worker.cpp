#include "watcher/capture_worker.hpp"

#include "base/clock.hpp"
#include "base/shell.hpp"
#include "watcher/anchor_rules.hpp"
#include "watcher/selection_event.hpp"
#include "watcher/selection_text.hpp"

namespace marlowen {

void CaptureWorker::run(CaptureChannel& channel, std::stop_token stop) {
    while (!stop.stop_requested()) {
        std::optional<CaptureRequest> request = channel.receive();
        if (!request) return;
        handle(*request, stop);
    }
}

void CaptureWorker::handle(const CaptureRequest& request, std::stop_token stop) {
    const bool force = request.kind == CaptureKind::Forced;
    SelectionEvent event;
    event.force = force;
    event.alt = request.kind == CaptureKind::GestureWithAlt;

    if (force) {
        event.app = m_sources.foreground_app();
    } else {
        if (!m_clock.sleep_for(kSettleDelay, stop)) return;
        event.app = m_sources.foreground_app();
        // Text selected in the program's own windows is the user working with the program.
        if (event.app.own) return;
        if (!m_browsers_allowed() && is_browser(event.app)) return;
    }

    std::optional<std::string> text;
    if (auto selected = m_sources.selected_text(request)) {
        text = clean_selection_text(selected->text);
        if (text) {
            // The pointer is asked only when the system knows no rectangle.
            const auto united = union_anchor(selected->rectangles);
            event.anchor = united ? *united : cursor_anchor(m_sources.cursor());
        }
    }
    if (!text && force) {
        if (auto copied = m_sources.fallback_text(request)) {
            text = clean_selection_text(*copied);
            if (text) event.anchor = cursor_anchor(m_sources.cursor());
        }
    }
    if (!text) return;

    event.text = std::move(*text);
    // A failed emission is the card's loss only; the next gesture tries again.
    m_shell.emit_ordered_to("card", "selection", selection_event_json(event));
}

}  // namespace marlowen
