#pragma once

#include <expected>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

using JSCContext = struct _JSCContext;
using JSCValue = struct _JSCValue;

namespace marlowen {

// The engine's own script run outside any web view, in a JavaScriptCore context of this process:
// no display, no web process. The script installs one global object whose functions take and
// give text; this host calls them by name. One context per object, used from one thread.
class JscEngine {
  public:
    // Runs `script` in a fresh context and finds the global object `global` it installs; the
    // error's text when the script fails or installs nothing.
    static std::expected<std::unique_ptr<JscEngine>, std::string> start(std::string_view script,
                                                                        const char* global);
    ~JscEngine();
    JscEngine(const JscEngine&) = delete;
    JscEngine& operator=(const JscEngine&) = delete;

    // The text the object's function `name` gives for the text arguments; the error's text when
    // it throws or gives no text. The arguments may hold any bytes valid as UTF-8, NULs too.
    std::expected<std::string, std::string> call(const char* name,
                                                 std::initializer_list<std::string_view> arguments);

  private:
    JscEngine(JSCContext* context, JSCValue* object) : m_context(context), m_object(object) {}
    JSCContext* m_context;
    JSCValue* m_object;
};

}  // namespace marlowen
