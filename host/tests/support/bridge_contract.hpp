#pragma once

#include <string>
#include <vector>

#include "app/command_args.hpp"
#include "app/window_commands.hpp"
#include "base/json.hpp"

namespace marlowen::testing {

// What every bridge must answer alike, whichever web view carries the texts: a page's message
// and the reply it gets.
struct BridgeContractCase {
    const char* what;
    std::string message;
    Json reply;
};

inline std::vector<BridgeContractCase> bridge_contract_cases() {
    return {
        {"a call", R"({"id":1,"cmd":"js_log","args":{"msg":"seen"}})",
         Json{{"id", 1}, {"ok", nullptr}}},
        {"a malformed call", R"({"id":2,"cmd":"place_card","args":[40,40]})",
         Json{{"id", 2}, {"err", "malformed command"}}},
        {"an unknown command", R"({"id":3,"cmd":"no_such_command","args":{}})",
         Json{{"id", 3}, {"err", unknown_command_text("no_such_command")}}},
        // Sent to the card or the welcome window, whose pages never hide the popup.
        {"another window's command", R"({"id":4,"cmd":"hide_popup","args":{}})",
         Json{{"id", 4}, {"err", *window_call_refusal("card", "hide_popup")}}},
    };
}

}  // namespace marlowen::testing
