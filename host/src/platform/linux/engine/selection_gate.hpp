#pragma once

#include <memory>
#include <string>

namespace marlowen {

class JscEngine;

// Whether a selection is worth bringing the pages back for: the card's own rule (the trigger, the
// modifier, a confident reading of the text), run by the engine in a script context of this
// process while the pages are away. Most selections are words, and a word must not bring back a
// web engine to show nothing. Main thread only.
class SelectionGate {
  public:
    SelectionGate();
    ~SelectionGate();
    SelectionGate(const SelectionGate&) = delete;
    SelectionGate& operator=(const SelectionGate&) = delete;

    // `event` is the `selection` event's JSON, `settings` the stored settings' JSON. True for a
    // pill or a card; true too when the engine cannot answer, so that no selection is lost.
    bool wants_page(const std::string& settings, const std::string& event);
    // Lets the script context go: the pages answer from now on.
    void release();

  private:
    std::unique_ptr<JscEngine> m_engine;
};

}  // namespace marlowen
