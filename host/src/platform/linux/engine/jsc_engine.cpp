/*
 * Runs a script in a JavaScriptCore context and calls, by name, the functions of the global object
 * it installs, with text in and text out. start() evaluates the script and then looks the global
 * up. call() wraps each argument as a JS string, invokes the method, and turns a thrown exception
 * or a non-string result into the error's text. Each path releases the references it took, and any
 * exception it reads is cleared.
 */
#include "platform/linux/engine/jsc_engine.hpp"

#include <jsc/jsc.h>

#include <vector>

namespace marlowen {
namespace {

// The exception the context holds, as text, cleared; `fallback` when it holds none.
std::string take_exception(JSCContext* context, const char* fallback) {
    JSCException* exception = jsc_context_get_exception(context);
    if (exception == nullptr) return fallback;
    char* report = jsc_exception_report(exception);
    std::string text = report != nullptr ? report : fallback;
    g_free(report);
    // Cleared so that the next call's check for an exception does not find this old one.
    jsc_context_clear_exception(context);
    return text;
}

JSCValue* string_value(JSCContext* context, std::string_view text) {
    // Built from bytes with an explicit length, so NULs inside the text are kept rather than
    // ending the string.
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    return value;
}

}  // namespace

std::expected<std::unique_ptr<JscEngine>, std::string> JscEngine::start(std::string_view script,
                                                                        const char* global) {
    JSCContext* context = jsc_context_new();
    JSCValue* result = jsc_context_evaluate_with_source_uri(
        context, script.data(), static_cast<gssize>(script.size()), "marlowen:engine.js", 1);
    // The script's own value is unused; success is judged only by whether an exception is pending.
    if (result != nullptr) g_object_unref(result);
    if (jsc_context_get_exception(context) != nullptr) {
        std::string text = take_exception(context, "the engine's script failed");
        g_object_unref(context);
        return std::unexpected(std::move(text));
    }
    JSCValue* object = jsc_context_get_value(context, global);
    // A missing global, or one that is not an object (a number, say), is refused; its value is
    // released before the context.
    if (object == nullptr || !jsc_value_is_object(object)) {
        if (object != nullptr) g_object_unref(object);
        g_object_unref(context);
        return std::unexpected(std::string("the engine's script installed no ") + global);
    }
    // The engine takes over both references, to the context and to the object; its destructor
    // drops them.
    return std::unique_ptr<JscEngine>(new JscEngine(context, object));
}

JscEngine::~JscEngine() {
    g_object_unref(m_object);
    g_object_unref(m_context);
}

std::expected<std::string, std::string> JscEngine::call(
    const char* name, std::initializer_list<std::string_view> arguments) {
    std::vector<JSCValue*> values;
    values.reserve(arguments.size());
    for (const std::string_view argument : arguments) {
        values.push_back(string_value(m_context, argument));
    }
    JSCValue* result = jsc_value_object_invoke_methodv(
        m_object, name, static_cast<guint>(values.size()), values.data());
    for (JSCValue* value : values) g_object_unref(value);
    // Checked before the result, since a throwing call may still hand back a value.
    if (jsc_context_get_exception(m_context) != nullptr) {
        if (result != nullptr) g_object_unref(result);
        return std::unexpected(take_exception(m_context, "the engine failed"));
    }
    if (result == nullptr || !jsc_value_is_string(result)) {
        if (result != nullptr) g_object_unref(result);
        return std::unexpected(std::string("the engine's ") + name + " gave no text");
    }
    GBytes* bytes = jsc_value_to_string_as_bytes(result);
    g_object_unref(result);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // Built with the size GLib reports, so NULs in the returned text survive.
    std::string text(data != nullptr ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

}  // namespace marlowen
