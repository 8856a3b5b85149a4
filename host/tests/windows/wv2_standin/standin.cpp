// A stand-in for the WebView2 runtime, for tests only: loaded as WebView2Loader.dll beside a copy
// of marlowen.exe under Wine, which has no runtime. It implements the program's own reading of
// the interfaces (the wv2_*.hpp declarations), answers asynchronously on the asking thread's
// message loop as the runtime does, serves each page by asking the program for its document and
// scripts, and records what it sees.
//
// MARLOWEN_WV2_STANDIN_DIR names a folder: one JSON line per observation is appended to
// <dir>/log.jsonl, and every file <page>-<n>.json that appears in <dir>/inbox/ is delivered to
// that page (card, popup, welcome) as the text it passed to chrome.webview.postMessage, from the
// page's own document. A first line "Source: <uri>" makes it come from that document instead.
// A file <page>-<n>.navigate holding an address navigates that page there as a link would, and
// <page>-<n>.open asks for a new window as window.open would.
// MARLOWEN_WV2_STANDIN_FAIL=environment or =controller makes that creation fail, as a broken
// runtime would; MARLOWEN_WV2_STANDIN_HOLD=<file> holds the environment back until that file
// exists, as a runtime that is slow to start would. MARLOWEN_WV2_STANDIN_OLD=1 makes an old
// runtime whose views can neither be suspended nor given a memory target.
//
// Views are suspended and resumed as the runtime does it: only while their controller is not
// visible, and made visible again they resume by themselves. Each call is recorded ("rest").

#include <shlwapi.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/webview2/wv2_controller.hpp"
#include "platform/windows/webview2/wv2_environment.hpp"
#include "platform/windows/webview2/wv2_events.hpp"
#include "platform/windows/webview2/wv2_memory.hpp"
#include "platform/windows/webview2/wv2_webview.hpp"
#include "platform/windows/win32/win32_text.hpp"

namespace marlowen::standin {
namespace {

using namespace wv2;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// ---- the record ---------------------------------------------------------------------------

std::string json_text(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Tests the unsigned byte rather than c, because char may be signed, and then
                // bytes 0x80 and above would compare as negative.
                if (byte < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string json_text(const wchar_t* text) {
    // A null wide pointer is recorded as "" rather than failing, which the environment record
    // depends on when folders are absent.
    return json_text(text != nullptr ? narrow(text) : "");
}
std::string json_text(const std::wstring& text) { return json_text(narrow(text)); }

std::wstring environment_text(const wchar_t* name) {
    // Asked with no buffer, the call returns the size needed including the terminator. An unset
    // variable gives 0 and so empty text.
    const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0) return {};
    std::wstring value(length, L'\0');
    // The second call returns the length without the terminator, so the resize drops the trailing
    // null. For example, "controller" needs 11 and reads back 10.
    value.resize(GetEnvironmentVariableW(name, value.data(), length));
    return value;
}

// Which creation is to fail, if any.
bool fails(std::wstring_view what) {
    // Read again on every call. It can name a creation, "environment" or "controller", or a single
    // registration such as "add_WebMessageReceived". Any other value makes nothing fail.
    return environment_text(L"MARLOWEN_WV2_STANDIN_FAIL") == what;
}

std::filesystem::path record_dir() {
    // Read once per process and kept, so changing the variable later has no effect. Empty means
    // nothing is recorded and no inbox is read.
    static const std::filesystem::path dir = environment_text(L"MARLOWEN_WV2_STANDIN_DIR");
    return dir;
}

// One observation: `fields` are the JSON members after "kind", already encoded.
void record(std::string_view kind, const std::string& fields) {
    // The lock orders writers from every thread, since wrong-thread calls are recorded on the
    // thread that made them.
    static std::mutex lock;
    if (record_dir().empty()) return;
    const std::lock_guard guard(lock);
    // The file is reopened in append mode for each line, so every observation is on disk once
    // record returns.
    std::ofstream out(record_dir() / L"log.jsonl", std::ios::app | std::ios::binary);
    // Kind "controller" with fields "\"parent\":12" writes {"kind":"controller","parent":12}.
    // Empty fields leave only the kind, with no stray comma.
    out << "{\"kind\":" << json_text(kind) << (fields.empty() ? "" : ",") << fields << "}\n";
}

// ---- the asking thread's loop -------------------------------------------------------------

constexpr UINT kRunTasks = WM_APP + 1;
// The id of the timer on the loop's window.
constexpr UINT_PTR kPollTimer = 1;
// Every 50 ms the loop releases held tasks, checks visibility and reads the inbox.
constexpr UINT kPollMilliseconds = 50;

// Declared ahead because the window procedure calls it before the inbox code.
void poll();

// Work queued for the thread that made the environment, run from its message loop and never
// inside the call that queued it.
class Loop {
  public:
    // One loop per process, made on first use.
    static Loop& get() {
        static Loop loop;
        return loop;
    }
    // Only the first call that creates the window records the thread. Later calls from any thread
    // return true at once, and every object afterwards answers only on that first thread.
    bool start() {
        if (m_window != nullptr) return true;
        m_thread = GetCurrentThreadId();
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"Marlowen.WebView2StandIn";
        RegisterClassW(&window_class);
        // A message-only window, with parent HWND_MESSAGE, gets posted messages and timers but is
        // never shown.
        m_window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, window_class.hInstance, nullptr);
        if (m_window == nullptr) return false;
        SetTimer(m_window, kPollTimer, kPollMilliseconds, nullptr);
        return true;
    }
    // Each task gets a message of its own, and each message runs one task from the front. Tasks
    // therefore run in the order they were posted, and only once the current call has gone back to
    // the message loop.
    void post(std::function<void()> task) {
        m_tasks.push_back(std::move(task));
        PostMessageW(m_window, kRunTasks, 0, 0);
    }
    // The runtime's objects answer only on the thread that made them, as the real ones do.
    bool wrong_thread(std::string_view method) const {
        // A call from any other thread is recorded with its method and thread id, and the caller
        // then returns RPC_E_WRONG_THREAD without acting.
        if (GetCurrentThreadId() == m_thread) return false;
        record("wrong_thread", "\"method\":" + json_text(method) +
                                   ",\"thread\":" + std::to_string(GetCurrentThreadId()));
        return true;
    }
    // Posts `task` once `file` exists: a runtime that is slow to start.
    void post_when(std::filesystem::path file, std::function<void()> task) {
        // Only stored here. The poll timer releases the task, so it runs at least one tick after
        // the file appears.
        m_held.emplace_back(std::move(file), std::move(task));
    }

  private:
    // Runs on the loop thread for task messages and for the poll timer. Every other message goes
    // to DefWindowProcW.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == kRunTasks) {
            auto& tasks = get().m_tasks;
            if (!tasks.empty()) {
                // The task is moved out and popped before it runs, so a task that posts more work
                // only adds it behind the rest.
                auto task = std::move(tasks.front());
                tasks.pop_front();
                task();
            }
            return 0;
        }
        // For WM_TIMER, wparam carries the timer id, so only the poll timer is handled here.
        if (message == WM_TIMER && wparam == kPollTimer) {
            get().release_held();
            poll();
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    // Moves each held task whose file now exists into the ordinary queue, erasing it in place. An
    // error from exists counts as not there yet, and the file is checked again on the next tick.
    void release_held() {
        std::error_code error;
        for (auto at = m_held.begin(); at != m_held.end();) {
            if (std::filesystem::exists(at->first, error)) {
                post(std::move(at->second));
                at = m_held.erase(at);
            } else {
                ++at;
            }
        }
    }

    // The thread that started the loop; zero until start runs.
    DWORD m_thread = 0;
    HWND m_window = nullptr;
    std::deque<std::function<void()>> m_tasks;
    // Tasks waiting for a file, each with the path it waits for.
    std::vector<std::pair<std::filesystem::path, std::function<void()>>> m_held;
};

// ---- COM plumbing -------------------------------------------------------------------------

// Reference counting and IUnknown for an object answering for `Interface` and any IIDs listed.
template <typename Interface>
class Object : public Interface {
  public:
    // Incrementing the atomic yields the new count.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    // The count starts at one, so whoever calls new holds the first reference. The object deletes
    // itself when the count falls to zero.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    // For IUnknown, and for any IID that answers() accepts, returns this same object cast to
    // Interface and adds a reference. For anything else it clears *out and returns E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (!IsEqualGUID(riid, IID_IUnknown) && !answers(riid)) return E_NOINTERFACE;
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }

  protected:
    Object() = default;
    // Virtual, so the delete in Release reaches the subclass's destructor. Protected, so objects
    // end only through Release.
    virtual ~Object() = default;
    // Each subclass names the IIDs it answers besides IUnknown. Returning false answers IUnknown
    // alone.
    virtual bool answers(REFIID riid) const = 0;

  private:
    std::atomic<ULONG> m_references{1};
};

// A property's value through its out-parameter.
template <typename T, typename Value>
HRESULT give(T* out, Value value) {
    // The common out-parameter shape: a null out gives E_POINTER, otherwise the value is stored
    // and the call returns S_OK.
    if (out == nullptr) return E_POINTER;
    *out = value;
    return S_OK;
}

LPWSTR runtime_text(std::wstring_view text) {
    // Copies the text into CoTaskMemAlloc memory with a terminator, as COM out-strings are freed
    // by the caller with CoTaskMemFree. "card" takes 5 wide characters.
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy == nullptr) return nullptr;
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = L'\0';
    return copy;
}

HRESULT give_text(LPWSTR* out, std::wstring_view text) {
    if (out == nullptr) return E_POINTER;
    *out = runtime_text(text);
    // A failed allocation leaves *out null and returns E_OUTOFMEMORY.
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The registered handlers for one event, each under its token, in the order they were added.
template <typename Handler>
class Handlers {
  public:
    HRESULT add(Handler* handler, EventRegistrationToken* token) {
        if (handler == nullptr || token == nullptr) return E_POINTER;
        // Tokens count up from 1 within each list, so the first registration gets 1 and no token
        // repeats. The list keeps its own reference to each handler.
        token->value = ++m_next;
        m_list.emplace_back(token->value, ComRef<Handler>::share(handler));
        return S_OK;
    }
    HRESULT remove(EventRegistrationToken token) {
        // A token that is unknown or already removed is ignored, and the call still returns S_OK.
        std::erase_if(m_list, [&](const auto& entry) { return entry.first == token.value; });
        return S_OK;
    }
    // A copy: a handler may remove itself or others while it runs.
    std::vector<ComRef<Handler>> all() const {
        // A handler added while an event is being raised is first called on the next raise.
        std::vector<ComRef<Handler>> handlers;
        for (const auto& entry : m_list) handlers.push_back(entry.second);
        return handlers;
    }

  private:
    __int64 m_next = 0;
    std::vector<std::pair<__int64, ComRef<Handler>>> m_list;
};

// Events the program never subscribes to.
#define MARLOWEN_UNUSED_EVENT(Name)                                                     \
    HRESULT STDMETHODCALLTYPE add_##Name(IUnknown*, EventRegistrationToken*) override { \
        return E_NOTIMPL;                                                               \
    }                                                                                   \
    HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken) override { return E_NOTIMPL; }

// Methods the program never calls.
#define MARLOWEN_UNUSED(Name, ...) \
    HRESULT STDMETHODCALLTYPE Name(__VA_ARGS__) override { return E_NOTIMPL; }

// ---- settings, responses and event arguments ----------------------------------------------

class Settings final : public Object<ICoreWebView2Settings3> {
  public:
    // Every setting starts true. The keys are the names used in the records, and the map's sorted
    // order is the order json() writes them in.
    std::map<std::string, bool> values{{"script", true},         {"web_message", true},
                                       {"script_dialogs", true}, {"status_bar", true},
                                       {"dev_tools", true},      {"context_menus", true},
                                       {"host_objects", true},   {"zoom_control", true},
                                       {"error_page", true},     {"accelerator_keys", true}};

// Each getter and setter pair reads and writes the same map entry. Any nonzero BOOL is stored as
// true.
#define MARLOWEN_SETTING(Name, key)                              \
    HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override { \
        if (value == nullptr) return E_POINTER;                  \
        *value = values[key] ? TRUE : FALSE;                     \
        return S_OK;                                             \
    }                                                            \
    HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {  \
        values[key] = value != FALSE;                            \
        return S_OK;                                             \
    }
    MARLOWEN_SETTING(IsScriptEnabled, "script")
    MARLOWEN_SETTING(IsWebMessageEnabled, "web_message")
    MARLOWEN_SETTING(AreDefaultScriptDialogsEnabled, "script_dialogs")
    MARLOWEN_SETTING(IsStatusBarEnabled, "status_bar")
    MARLOWEN_SETTING(AreDevToolsEnabled, "dev_tools")
    MARLOWEN_SETTING(AreDefaultContextMenusEnabled, "context_menus")
    MARLOWEN_SETTING(AreHostObjectsAllowed, "host_objects")
    MARLOWEN_SETTING(IsZoomControlEnabled, "zoom_control")
    MARLOWEN_SETTING(IsBuiltInErrorPageEnabled, "error_page")
    MARLOWEN_SETTING(AreBrowserAcceleratorKeysEnabled, "accelerator_keys")
#undef MARLOWEN_SETTING
    HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR) override { return E_NOTIMPL; }

    // Writes the map as one JSON object in key order, e.g.
    // {"accelerator_keys":true,"context_menus":false,...}. A comma goes before each member except
    // the first, which is known because out already holds more than "{".
    std::string json() const {
        std::string out = "{";
        for (const auto& [key, value] : values) {
            if (out.size() > 1) out += ",";
            out += json_text(key) + ":" + (value ? "true" : "false");
        }
        return out + "}";
    }

  private:
    bool answers(REFIID riid) const override {
        // Answers both the first and the third settings interface.
        return IsEqualGUID(riid, kIidSettings) || IsEqualGUID(riid, kIidSettings3);
    }
};

// Not an identifier of the runtime's: how the stand-in knows a response it made itself.
// {3f1c2a9e-5b7d-4e61-9a0c-7d2e4b8f1a63}
constexpr GUID kIidOwnResponse = {
    0x3f1c2a9e, 0x5b7d, 0x4e61, {0x9a, 0x0c, 0x7d, 0x2e, 0x4b, 0x8f, 0x1a, 0x63}};

// Made only by Environment::CreateWebResourceResponse. Answering the private IID is how fetch
// tells its own responses apart from any other object set as a response, and then reads status and
// bytes straight from it.
class Response final : public Object<ICoreWebView2WebResourceResponse> {
  public:
    Response(IStream* given, int status_code, std::wstring reason_phrase, std::wstring header_text)
        : content(ComRef<IStream>::share(given)),
          status(status_code),
          reason(std::move(reason_phrase)),
          headers(std::move(header_text)) {}

    // Rewinds first, so reading twice gives the same bytes. It reads 4096 bytes at a time until
    // Read fails or gives nothing. A response without a stream gives empty bytes.
    std::string bytes() const {
        std::string out;
        if (!content) return out;
        content->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
        char buffer[4096];
        ULONG read = 0;
        while (SUCCEEDED(content->Read(buffer, sizeof(buffer), &read)) && read > 0) {
            out.append(buffer, read);
        }
        return out;
    }

    ComRef<IStream> content;
    int status;
    std::wstring reason;
    std::wstring headers;

  private:
    bool answers(REFIID riid) const override { return IsEqualGUID(riid, kIidOwnResponse); }
};

class Request final : public Object<ICoreWebView2WebResourceRequest> {
  public:
    explicit Request(std::wstring uri) : m_uri(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give_text(uri, m_uri); }

  private:
    bool answers(REFIID) const override { return false; }
    std::wstring m_uri;
};

class ResourceArgs final : public Object<ICoreWebView2WebResourceRequestedEventArgs> {
  public:
    // The request is made once, so every get_Request hands out the same object.
    explicit ResourceArgs(std::wstring uri) : m_request(ComRef<Request>::adopt(new Request(uri))) {}
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        if (request == nullptr) return E_POINTER;
        // The reference is added before the pointer is handed out, so the caller owns what it
        // receives.
        m_request->AddRef();
        *request = m_request.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
        if (response == nullptr) return E_POINTER;
        *response = m_response.get();
        if (*response != nullptr) (*response)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
        // Each put replaces the response before it, so when several handlers set one, the last one
        // wins.
        m_response = ComRef<ICoreWebView2WebResourceResponse>::share(response);
        return S_OK;
    }
    ComRef<Response> own_response() const {
        ComRef<Response> own;
        if (m_response) {
            // Stays empty unless the response answers kIidOwnResponse, that is, unless it came
            // from CreateWebResourceResponse. QueryInterface adds the reference that own then
            // holds.
            m_response->QueryInterface(kIidOwnResponse, reinterpret_cast<void**>(own.put()));
        }
        return own;
    }

  private:
    bool answers(REFIID) const override { return false; }
    ComRef<Request> m_request;
    ComRef<ICoreWebView2WebResourceResponse> m_response;
};

class NavigationArgs final : public Object<ICoreWebView2NavigationStartingEventArgs> {
  public:
    NavigationArgs(std::wstring uri, bool by_page) : m_uri(std::move(uri)), m_by_page(by_page) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give_text(uri, m_uri); }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override {
        // by_page is reported as IsUserInitiated: true for navigations from the inbox, false for
        // Navigate calls.
        return give(user, m_by_page ? TRUE : FALSE);
    }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) override {
        return give(redirected, FALSE);
    }
    HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return give(cancel, m_cancel); }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        m_cancel = cancel;
        return S_OK;
    }
    // navigate reads this only after every handler has run, so any handler can cancel.
    bool cancelled() const { return m_cancel != FALSE; }

  private:
    bool answers(REFIID) const override { return false; }
    std::wstring m_uri;
    bool m_by_page;
    BOOL m_cancel = FALSE;
};

class MessageArgs final : public Object<ICoreWebView2WebMessageReceivedEventArgs> {
  public:
    MessageArgs(std::wstring source, std::string text)
        : m_source(std::move(source)), m_text(std::move(text)) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
        return give_text(source, m_source);
    }
    // The page posted a string: its JSON is that string quoted.
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
        // For example, the posted text {"a":1} comes back as "{\"a\":1}".
        return give_text(json, widen(json_text(m_text)));
    }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
        // The same text without the JSON quoting.
        return give_text(text, widen(m_text));
    }

  private:
    bool answers(REFIID) const override { return false; }
    std::wstring m_source;
    std::string m_text;
};

class NewWindowArgs final : public Object<ICoreWebView2NewWindowRequestedEventArgs> {
  public:
    explicit NewWindowArgs(std::wstring uri) : m_uri(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return give_text(uri, m_uri); }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
        m_window = ComRef<ICoreWebView2>::share(window);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) override {
        if (window == nullptr) return E_POINTER;
        *window = m_window.get();
        if (*window != nullptr) (*window)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        m_handled = handled;
        return S_OK;
    }
    // open_window reads this after all handlers have run and records it.
    bool handled() const { return m_handled != FALSE; }

  private:
    bool answers(REFIID) const override { return false; }
    std::wstring m_uri;
    ComRef<ICoreWebView2> m_window;
    BOOL m_handled = FALSE;
};

// ---- the web view and its controller ------------------------------------------------------

std::string header_fields(const std::wstring& headers) {
    // "Name: value\r\n..." to {"Name":"value",...}
    std::string out = "{";
    // Splits on newlines and strips a trailing carriage return. "Content-Type: text/html\r\nX-A:
    // b" gives {"Content-Type":"text/html","X-A":"b"}. Lines without a colon are skipped, and only
    // the leading spaces of a value are trimmed.
    std::istringstream lines(narrow(headers));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (out.size() > 1) out += ",";
        out += json_text(line.substr(0, colon)) + ":" + json_text(value);
    }
    return out + "}";
}

// The scripts a document names with <script src="...">, in order.
std::vector<std::string> script_sources(const std::string& html) {
    // Looks at each "<script" up to its first '>' and takes the value of src="...", so <script
    // defer src="card.js"> gives card.js. A src that is single-quoted or unquoted is skipped, and
    // a tag with no '>' ends the scan.
    std::vector<std::string> sources;
    std::size_t at = 0;
    while ((at = html.find("<script", at)) != std::string::npos) {
        const auto end = html.find('>', at);
        if (end == std::string::npos) break;
        const std::string tag = html.substr(at, end - at);
        if (const auto src = tag.find("src=\""); src != std::string::npos) {
            const auto close = tag.find('"', src + 5);
            if (close != std::string::npos) sources.push_back(tag.substr(src + 5, close - src - 5));
        }
        // Resumes at the '>', so the next search starts past this tag.
        at = end;
    }
    return sources;
}

// "https://host/card.html" -> "card"
std::string page_of(const std::wstring& uri) {
    std::string text = narrow(uri);
    const auto slash = text.rfind('/');
    if (slash != std::string::npos) text.erase(0, slash + 1);
    if (const auto dot = text.find('.'); dot != std::string::npos) text.erase(dot);
    return text;
}

bool matches(const std::wstring& filter, const std::wstring& uri) {
    return PathMatchSpecW(uri.c_str(), filter.c_str()) != FALSE;
}

class WebView;
// Every live view, added by its constructor and removed by its destructor. poll looks pages up
// here.
std::vector<WebView*>& views() {
    static std::vector<WebView*> all;
    return all;
}

class WebView final : public Object<ICoreWebView2_19> {
  public:
    explicit WebView(HWND parent)
        : m_parent(parent), m_settings(ComRef<Settings>::adopt(new Settings)) {
        views().push_back(this);
    }
    ~WebView() override { std::erase(views(), this); }

    // What the stand-in does for a page; all on the loop.
    void navigate(const std::wstring& uri, bool by_page);
    void deliver(std::wstring source, std::string text);
    void open_window(const std::wstring& uri);
    void watch_visibility(bool controller_visible, const RECT& bounds);

    // Empty until a navigation reaches navigate on the loop. Until then, inbox letters for the
    // page wait.
    const std::string& page() const { return m_page; }
    const std::wstring& document() const { return m_source; }
    // The controller's visibility, which suspension depends on.
    void controller_visible(bool visible);

    // Always the same settings object, with a reference added for the caller.
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
        if (settings == nullptr) return E_POINTER;
        m_settings->AddRef();
        *settings = m_settings.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override { return give_text(uri, m_source); }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        // Only checks, records and queues. The navigation itself, with its events and fetches,
        // runs later on the loop, never inside this call.
        if (Loop::get().wrong_thread("Navigate")) return RPC_E_WRONG_THREAD;
        if (uri == nullptr) return E_INVALIDARG;
        record("navigate", "\"uri\":" + json_text(uri));
        // Set once, from the first address, so rest records can name the page before any document
        // exists.
        if (m_name.empty()) m_name = page_of(uri);
        // This reference keeps the view alive until the queued navigation has run, and the task
        // then releases it.
        AddRef();
        Loop::get().post([this, target = std::wstring(uri)] {
            navigate(target, false);
            Release();
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                     EventRegistrationToken* token) override {
        // Registrations can be made to fail one at a time through MARLOWEN_WV2_STANDIN_FAIL.
        if (fails(L"add_NavigationStarting")) return E_FAIL;
        return m_navigation.add(h, token);
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override {
        return m_navigation.remove(token);
    }
    MARLOWEN_UNUSED_EVENT(ContentLoading)
    MARLOWEN_UNUSED_EVENT(SourceChanged)
    MARLOWEN_UNUSED_EVENT(HistoryChanged)
    MARLOWEN_UNUSED_EVENT(NavigationCompleted)
    // Frames: the program's pages have none, so these handlers are kept and never raised.
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* h, EventRegistrationToken* token) override {
        return m_frame_navigation.add(h, token);
    }
    HRESULT STDMETHODCALLTYPE
    remove_FrameNavigationStarting(EventRegistrationToken token) override {
        return m_frame_navigation.remove(token);
    }
    MARLOWEN_UNUSED_EVENT(FrameNavigationCompleted)
    MARLOWEN_UNUSED_EVENT(ScriptDialogOpening)
    MARLOWEN_UNUSED_EVENT(PermissionRequested)
    MARLOWEN_UNUSED_EVENT(ProcessFailed)
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script,
        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
        if (Loop::get().wrong_thread("AddScriptToExecuteOnDocumentCreated"))
            return RPC_E_WRONG_THREAD;
        if (script == nullptr) return E_INVALIDARG;
        m_scripts.emplace_back(script);
        // The identifier is the script's position as text, counted from 1, so the third script
        // added gets "3". The handler hears it later on the loop. Scripts are never removed.
        const std::wstring id = std::to_wstring(m_scripts.size());
        if (handler != nullptr) {
            auto done =
                ComRef<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(
                    handler);
            Loop::get().post([done, id] { done->Invoke(S_OK, id.c_str()); });
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CapturePreview(int, IStream*, IUnknown*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Reload() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
        if (Loop::get().wrong_thread("PostWebMessageAsJson")) return RPC_E_WRONG_THREAD;
        if (json == nullptr) return E_INVALIDARG;
        // Nothing reaches any page. The message and the thread that posted it are only recorded.
        record("posted", "\"page\":" + json_text(m_page) + ",\"message\":" + json_text(json) +
                             ",\"thread\":" + std::to_string(GetCurrentThreadId()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                     EventRegistrationToken* token) override {
        if (fails(L"add_WebMessageReceived")) return E_FAIL;
        return m_messages.add(h, token);
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override {
        return m_messages.remove(token);
    }
    HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR, IUnknown*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* id) override {
        // This process's id is given as the browser's.
        return give(id, GetCurrentProcessId());
    }
    HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoBack() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoForward() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR, IUnknown**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                     EventRegistrationToken* token) override {
        if (fails(L"add_NewWindowRequested")) return E_FAIL;
        return m_new_window.add(h, token);
    }
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override {
        return m_new_window.remove(token);
    }
    MARLOWEN_UNUSED_EVENT(DocumentTitleChanged)
    HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, VARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE
    add_ContainsFullScreenElementChanged(IUnknown*, EventRegistrationToken*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE
    remove_ContainsFullScreenElementChanged(EventRegistrationToken) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* h, EventRegistrationToken* token) override {
        if (fails(L"add_WebResourceRequested")) return E_FAIL;
        return m_resources.add(h, token);
    }
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) override {
        return m_resources.remove(token);
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                            WebResourceContext context) override {
        if (uri == nullptr) return E_INVALIDARG;
        // Filters pile up and are never removed, and fetch asks the program only for addresses
        // that match one. The context is recorded as its number.
        m_filters.emplace_back(uri);
        record("filter", "\"uri\":" + json_text(uri) +
                             ",\"context\":" + std::to_string(static_cast<int>(context)));
        return S_OK;
    }
    MARLOWEN_UNUSED(RemoveWebResourceRequestedFilter, LPCWSTR, WebResourceContext)
    MARLOWEN_UNUSED_EVENT(WindowCloseRequested)

    MARLOWEN_UNUSED_EVENT(WebResourceResponseReceived)
    MARLOWEN_UNUSED(NavigateWithWebResourceRequest, IUnknown*)
    MARLOWEN_UNUSED_EVENT(DOMContentLoaded)
    MARLOWEN_UNUSED(get_CookieManager, IUnknown**)
    MARLOWEN_UNUSED(get_Environment, ICoreWebView2Environment**)

    HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler* done) override;
    HRESULT STDMETHODCALLTYPE Resume() override;
    HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL* suspended) override {
        return give(suspended, m_suspended ? TRUE : FALSE);
    }
    MARLOWEN_UNUSED(SetVirtualHostNameToFolderMapping, LPCWSTR, LPCWSTR, int)
    MARLOWEN_UNUSED(ClearVirtualHostNameToFolderMapping, LPCWSTR)

    MARLOWEN_UNUSED_EVENT(FrameCreated)
    MARLOWEN_UNUSED_EVENT(DownloadStarting)
    MARLOWEN_UNUSED_EVENT(ClientCertificateRequested)
    MARLOWEN_UNUSED(OpenTaskManagerWindow)
    MARLOWEN_UNUSED(PrintToPdf, LPCWSTR, IUnknown*, IUnknown*)
    MARLOWEN_UNUSED_EVENT(IsMutedChanged)
    MARLOWEN_UNUSED(get_IsMuted, BOOL*)
    MARLOWEN_UNUSED(put_IsMuted, BOOL)
    MARLOWEN_UNUSED_EVENT(IsDocumentPlayingAudioChanged)
    MARLOWEN_UNUSED(get_IsDocumentPlayingAudio, BOOL*)
    MARLOWEN_UNUSED_EVENT(IsDefaultDownloadDialogOpenChanged)
    MARLOWEN_UNUSED(get_IsDefaultDownloadDialogOpen, BOOL*)
    MARLOWEN_UNUSED(OpenDefaultDownloadDialog)
    MARLOWEN_UNUSED(CloseDefaultDownloadDialog)
    MARLOWEN_UNUSED(get_DefaultDownloadDialogCornerAlignment, int*)
    MARLOWEN_UNUSED(put_DefaultDownloadDialogCornerAlignment, int)
    MARLOWEN_UNUSED(get_DefaultDownloadDialogMargin, POINT*)
    MARLOWEN_UNUSED(put_DefaultDownloadDialogMargin, POINT)
    MARLOWEN_UNUSED_EVENT(BasicAuthenticationRequested)
    MARLOWEN_UNUSED(CallDevToolsProtocolMethodForSession, LPCWSTR, LPCWSTR, LPCWSTR, IUnknown*)
    MARLOWEN_UNUSED_EVENT(ContextMenuRequested)
    MARLOWEN_UNUSED_EVENT(StatusBarTextChanged)
    MARLOWEN_UNUSED(get_StatusBarText, LPWSTR*)
    MARLOWEN_UNUSED(get_Profile, IUnknown**)
    MARLOWEN_UNUSED_EVENT(ServerCertificateErrorDetected)
    MARLOWEN_UNUSED(ClearServerCertificateErrorActions, IUnknown*)
    MARLOWEN_UNUSED_EVENT(FaviconChanged)
    MARLOWEN_UNUSED(get_FaviconUri, LPWSTR*)
    MARLOWEN_UNUSED(GetFavicon, int, IUnknown*)
    MARLOWEN_UNUSED(Print, IUnknown*, IUnknown*)
    MARLOWEN_UNUSED(ShowPrintUI, int)
    MARLOWEN_UNUSED(PrintToPdfStream, IUnknown*, IUnknown*)
    MARLOWEN_UNUSED(PostSharedBufferToScript, IUnknown*, int, LPCWSTR)
    MARLOWEN_UNUSED_EVENT(LaunchingExternalUriScheme)
    HRESULT STDMETHODCALLTYPE get_MemoryUsageTargetLevel(MemoryUsageTargetLevel* level) override {
        // Starts at kMemoryTargetNormal.
        return give(level, m_memory_target);
    }
    HRESULT STDMETHODCALLTYPE put_MemoryUsageTargetLevel(MemoryUsageTargetLevel level) override {
        if (Loop::get().wrong_thread("put_MemoryUsageTargetLevel")) return RPC_E_WRONG_THREAD;
        m_memory_target = level;
        // Any level other than kMemoryTargetLow is recorded as memory_normal.
        rest(level == kMemoryTargetLow ? "memory_low" : "memory_normal");
        return S_OK;
    }

  private:
    // An old runtime answers for the first version only.
    bool answers(REFIID riid) const override {
        // Read once per process. With OLD=1 only the first view interface answers, so asking for
        // WebView3 or WebView19 gives E_NOINTERFACE.
        static const bool old = environment_text(L"MARLOWEN_WV2_STANDIN_OLD") == L"1";
        return IsEqualGUID(riid, kIidWebView) ||
               (!old && (IsEqualGUID(riid, kIidWebView3) || IsEqualGUID(riid, kIidWebView19)));
    }
    void rest(std::string_view call, std::string_view outcome = "done") {
        // Suspension, visibility and memory calls are all recorded as kind "rest", under the first
        // name asked for rather than m_page.
        record("rest", "\"page\":" + json_text(m_name) + ",\"call\":" + json_text(call) +
                           ",\"outcome\":" + json_text(outcome));
    }
    // Asks the program for one resource; the bytes when it answered 200.
    std::optional<std::string> fetch(const std::wstring& uri);

    HWND m_parent;
    ComRef<Settings> m_settings;
    // The address of the latest navigation that no handler cancelled. It is set before its
    // document is fetched.
    std::wstring m_source;
    std::string m_page;
    // Every script added so far, in the order added. All of them are listed for each document
    // created.
    std::vector<std::wstring> m_scripts;
    std::vector<std::wstring> m_filters;
    Handlers<ICoreWebView2NavigationStartingEventHandler> m_navigation;
    Handlers<ICoreWebView2NavigationStartingEventHandler> m_frame_navigation;
    Handlers<ICoreWebView2WebMessageReceivedEventHandler> m_messages;
    Handlers<ICoreWebView2WebResourceRequestedEventHandler> m_resources;
    Handlers<ICoreWebView2NewWindowRequestedEventHandler> m_new_window;
    // Unset until the first visibility record, so the first check always writes one.
    std::optional<bool> m_window_visible;
    // The page the program first asked for, known before its document exists.
    std::string m_name;
    // Starts visible, as the controller's own flag does, so TrySuspend is refused until the
    // program hides the controller.
    bool m_controller_visible = true;
    bool m_suspended = false;
    MemoryUsageTargetLevel m_memory_target = kMemoryTargetNormal;
};

void WebView::controller_visible(bool visible) {
    // Called from Controller::put_IsVisible. Showing a suspended view resumes it without any
    // Resume call, and that is recorded as resumed_by_visibility.
    m_controller_visible = visible;
    rest(visible ? "visible" : "invisible");
    if (visible && m_suspended) {
        m_suspended = false;
        rest("resumed_by_visibility");
    }
}

HRESULT WebView::TrySuspend(ICoreWebView2TrySuspendCompletedHandler* done) {
    if (Loop::get().wrong_thread("TrySuspend")) return RPC_E_WRONG_THREAD;
    if (m_controller_visible) {
        // While the controller is visible, the call fails with ERROR_INVALID_STATE and the handler
        // is never called.
        rest("suspend", "refused_while_visible");
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    // The flag is set at once. The handler hears of success, with TRUE, later on the loop.
    m_suspended = true;
    rest("suspend");
    if (done != nullptr) {
        auto handler = ComRef<ICoreWebView2TrySuspendCompletedHandler>::share(done);
        Loop::get().post([handler] { handler->Invoke(S_OK, TRUE); });
    }
    return S_OK;
}

HRESULT WebView::Resume() {
    if (Loop::get().wrong_thread("Resume")) return RPC_E_WRONG_THREAD;
    // Clears the flag whether or not the view was suspended, and the call is always recorded.
    m_suspended = false;
    rest("resume");
    return S_OK;
}

std::optional<std::string> WebView::fetch(const std::wstring& uri) {
    // Only addresses that match a filter go to the program. Others are recorded as unfiltered and
    // give nothing.
    const bool filtered = std::any_of(m_filters.begin(), m_filters.end(),
                                      [&](const auto& f) { return matches(f, uri); });
    if (!filtered) {
        // The real runtime would go to the network; nothing of the program's may.
        record("unfiltered", "\"page\":" + json_text(m_page) + ",\"uri\":" + json_text(uri));
        return std::nullopt;
    }
    auto args = ComRef<ResourceArgs>::adopt(new ResourceArgs(uri));
    // Every handler gets the same arguments, so each one sees, and may replace, the response set
    // before it.
    for (const auto& handler : m_resources.all()) handler->Invoke(this, args.get());
    const ComRef<Response> response = args->own_response();
    // No response, or a response not made by CreateWebResourceResponse, is recorded with status
    // null.
    if (!response) {
        record("resource",
               "\"page\":" + json_text(m_page) + ",\"uri\":" + json_text(uri) + ",\"status\":null");
        return std::nullopt;
    }
    std::string bytes = response->bytes();
    // Status, reason, headers as an object, and byte count are recorded whatever the status is.
    record("resource", "\"page\":" + json_text(m_page) + ",\"uri\":" + json_text(uri) +
                           ",\"status\":" + std::to_string(response->status) +
                           ",\"reason\":" + json_text(response->reason.c_str()) +
                           ",\"headers\":" + header_fields(response->headers) +
                           ",\"bytes\":" + std::to_string(bytes.size()));
    // Any status other than 200, for example 404, gives no bytes, even though it is recorded.
    if (response->status != 200) return std::nullopt;
    return bytes;
}

void WebView::navigate(const std::wstring& uri, bool by_page) {
    auto args = ComRef<NavigationArgs>::adopt(new NavigationArgs(uri, by_page));
    // Handlers run first. If any of them cancels, only navigation_starting is recorded, and the
    // source and page stay as they were.
    for (const auto& handler : m_navigation.all()) handler->Invoke(this, args.get());
    record("navigation_starting", "\"page\":" + json_text(m_page) + ",\"uri\":" + json_text(uri) +
                                      ",\"by_page\":" + (by_page ? "true" : "false") +
                                      ",\"cancelled\":" + (args->cancelled() ? "true" : "false"));
    if (args->cancelled()) return;

    // Source and page change before the document is fetched. A failed fetch therefore still leaves
    // the view at the new address, with no document_created record.
    m_source = uri;
    m_page = page_of(uri);
    const auto document = fetch(uri);
    if (!document) return;
    // The document exists from here: the scripts added for it run before any of its own.
    std::string scripts = "[";
    // The array lists every script added so far, in the order added.
    for (const auto& script : m_scripts) {
        if (scripts.size() > 1) scripts += ",";
        scripts += json_text(script.c_str());
    }
    record("document_created",
           "\"page\":" + json_text(m_page) + ",\"uri\":" + json_text(uri.c_str()) +
               ",\"scripts\":" + scripts + "]" + ",\"settings\":" + m_settings->json());
    const std::wstring base = uri.substr(0, uri.rfind(L'/') + 1);
    for (const std::string& source : script_sources(*document)) {
        // The bytes are thrown away; fetch has already recorded each request.
        fetch(source.find("://") != std::string::npos ? widen(source) : base + widen(source));
    }
}

void WebView::deliver(std::wstring source, std::string text) {
    // Recorded before the handlers run, so a delivery shows up even when no handler is registered.
    record("delivered", "\"page\":" + json_text(m_page) + ",\"source\":" +
                            json_text(source.c_str()) + ",\"message\":" + json_text(text));
    auto args = ComRef<MessageArgs>::adopt(new MessageArgs(std::move(source), std::move(text)));
    for (const auto& handler : m_messages.all()) handler->Invoke(this, args.get());
}

void WebView::open_window(const std::wstring& uri) {
    auto args = ComRef<NewWindowArgs>::adopt(new NewWindowArgs(uri));
    // Every handler gets the same arguments, and the record shows whether any of them marked the
    // request handled.
    for (const auto& handler : m_new_window.all()) handler->Invoke(this, args.get());
    // Unhandled, the runtime would open a browser window of its own.
    record("new_window", "\"page\":" + json_text(m_page) + ",\"uri\":" + json_text(uri) +
                             ",\"handled\":" + (args->handled() ? "true" : "false"));
}

void WebView::watch_visibility(bool controller_visible, const RECT& bounds) {
    // Nothing happens until a navigation has set a page.
    if (m_page.empty()) return;
    // Visible only when both the parent window and the controller are visible.
    const bool visible = IsWindowVisible(m_parent) != FALSE && controller_visible;
    // A record is written only on a change, and it carries the controller's current bounds, for
    // example [0,0,400,300].
    if (m_window_visible == visible) return;
    m_window_visible = visible;
    record("visibility",
           "\"page\":" + json_text(m_page) + ",\"visible\":" + (visible ? "true" : "false") +
               ",\"bounds\":[" + std::to_string(bounds.left) + "," + std::to_string(bounds.top) +
               "," + std::to_string(bounds.right) + "," + std::to_string(bounds.bottom) + "]");
}

class Controller;
// Every live controller. poll asks each one to check visibility on every tick.
std::vector<Controller*>& controllers() {
    static std::vector<Controller*> all;
    return all;
}

class Controller final : public Object<ICoreWebView2Controller2> {
  public:
    // Each controller makes one view with the same parent and holds a reference to it.
    explicit Controller(HWND parent)
        : m_parent(parent), m_view(ComRef<WebView>::adopt(new WebView(parent))) {
        controllers().push_back(this);
    }
    ~Controller() override { std::erase(controllers(), this); }

    // Called on every poll tick, with the controller's own flag and bounds.
    void watch() { m_view->watch_visibility(m_visible != FALSE, m_bounds); }

    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override {
        return give(visible, m_visible);
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
        if (Loop::get().wrong_thread("put_IsVisible")) return RPC_E_WRONG_THREAD;
        m_visible = visible;
        // Passes the change on, so suspension follows the controller's visibility.
        m_view->controller_visible(visible != FALSE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override { return give(bounds, m_bounds); }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        if (Loop::get().wrong_thread("put_Bounds")) return RPC_E_WRONG_THREAD;
        m_bounds = bounds;
        return S_OK;
    }
    // Zoom is always 1.0. SetBoundsAndZoomFactor keeps only the bounds.
    HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* factor) override { return give(factor, 1.0); }
    HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) override { return E_NOTIMPL; }
    MARLOWEN_UNUSED_EVENT(ZoomFactorChanged)
    HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double) override {
        m_bounds = bounds;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) override {
        if (Loop::get().wrong_thread("MoveFocus")) return RPC_E_WRONG_THREAD;
        record("move_focus", "\"page\":" + json_text(m_view->page()) +
                                 ",\"reason\":" + std::to_string(static_cast<int>(reason)));
        return S_OK;
    }
    MARLOWEN_UNUSED_EVENT(MoveFocusRequested)
    MARLOWEN_UNUSED_EVENT(GotFocus)
    MARLOWEN_UNUSED_EVENT(LostFocus)
    MARLOWEN_UNUSED_EVENT(AcceleratorKeyPressed)
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override {
        return give(parent, m_parent);
    }
    HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
    // Does nothing and succeeds.
    HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override {
        if (view == nullptr) return E_POINTER;
        // Always the same view, with a reference added for the caller.
        m_view->AddRef();
        *view = m_view.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(Color* color) override {
        return give(color, m_background);
    }
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color color) override {
        m_background = color;
        // Only the alpha value is recorded.
        record("background", "\"alpha\":" + std::to_string(color.a));
        return S_OK;
    }

  private:
    bool answers(REFIID riid) const override {
        return IsEqualGUID(riid, kIidController) || IsEqualGUID(riid, kIidController2);
    }

    HWND m_parent;
    ComRef<WebView> m_view;
    BOOL m_visible = TRUE;
    RECT m_bounds{};
    Color m_background{255, 255, 255, 255};
};

class Environment final : public Object<ICoreWebView2Environment> {
  public:
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        // Checks the thread, the handler and the parent right away. The controller is made, and
        // the handler called, later on the loop.
        if (Loop::get().wrong_thread("CreateCoreWebView2Controller")) return RPC_E_WRONG_THREAD;
        if (handler == nullptr) return E_POINTER;
        if (!IsWindow(parent)) return E_INVALIDARG;
        auto done =
            ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
        Loop::get().post([parent, done] {
            // The FAIL variable is read when the task runs, so a failure arrives through the
            // handler as E_FAIL rather than as this call's result.
            if (fails(L"controller")) {
                done->Invoke(E_FAIL, nullptr);
                return;
            }
            auto controller = ComRef<Controller>::adopt(new Controller(parent));
            record("controller",
                   "\"parent\":" + std::to_string(reinterpret_cast<UINT_PTR>(parent)));
            done->Invoke(S_OK, controller.get());
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                              ICoreWebView2WebResourceResponse** response) override {
        // The new response's first reference goes to the caller. A null reason or null headers
        // become empty text.
        return give(response, new Response(content, status, reason != nullptr ? reason : L"",
                                           headers != nullptr ? headers : L""));
    }

  private:
    bool answers(REFIID riid) const override { return IsEqualGUID(riid, kIidEnvironment); }
};

#pragma GCC diagnostic pop

#undef MARLOWEN_UNUSED_EVENT
#undef MARLOWEN_UNUSED

// ---- the inbox ----------------------------------------------------------------------------

struct Letter {
    std::wstring kind;  // .json, .navigate or .open
    std::string page;
    // Orders the letters across all pages.
    unsigned long number;
    std::filesystem::path path;
};

// "card-12.json" gives kind .json, page card, number 12. A page may itself hold dashes, as in
// "pop-up-3.open". Names with no dash, a leading dash, or a number that is missing or not all
// digits are rejected.
std::optional<Letter> letter(const std::filesystem::path& path) {
    const std::wstring kind = path.extension().wstring();
    if (kind != L".json" && kind != L".navigate" && kind != L".open") return std::nullopt;
    const std::string stem = narrow(path.stem().wstring());
    const auto dash = stem.rfind('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == stem.size()) return std::nullopt;
    const std::string digits = stem.substr(dash + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return Letter{kind, stem.substr(0, dash), std::stoul(digits), path};
}

void poll() {
    // Visibility is checked for every controller on each tick, even when no folder is set.
    for (Controller* controller : controllers()) controller->watch();
    if (record_dir().empty()) return;
    std::error_code error;
    std::vector<Letter> letters;
    // A missing inbox sets the error and yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(record_dir() / L"inbox", error)) {
        if (auto found = letter(entry.path())) letters.push_back(std::move(*found));
    }
    // Sorted by number alone across all pages, so card-2 is handled before popup-5. Letters with
    // equal numbers have no set order.
    std::sort(letters.begin(), letters.end(),
              [](const Letter& a, const Letter& b) { return a.number < b.number; });
    for (const Letter& each : letters) {
        const auto view = std::find_if(views().begin(), views().end(),
                                       [&](WebView* v) { return v->page() == each.page; });
        // Kept until that page has a document.
        if (view == views().end()) continue;
        std::ifstream in(each.path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // The file is removed before it is acted on, so the next tick never reads it again.
        std::filesystem::remove(each.path, error);
        // For .navigate and .open letters, trailing whitespace is trimmed from the address. A
        // navigation sent this way counts as made by the page.
        if (each.kind != L".json") {
            while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
                text.pop_back();
            }
            if (each.kind == L".navigate") {
                (*view)->navigate(widen(text), true);
            } else {
                (*view)->open_window(widen(text));
            }
            continue;
        }
        // By default a message comes from the view's current document.
        std::wstring source = (*view)->document();
        constexpr std::string_view kSource = "Source: ";
        if (text.starts_with(kSource)) {
            const auto end = text.find('\n');
            source = widen(text.substr(kSource.size(), end - kSource.size()));
            if (!source.empty() && source.back() == L'\r') source.pop_back();
            text.erase(0, end == std::string::npos ? text.size() : end + 1);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        (*view)->deliver(std::move(source), std::move(text));
    }
}

}  // namespace
}  // namespace marlowen::standin

using marlowen::standin::Environment;
using marlowen::standin::json_text;
using marlowen::standin::Loop;
using marlowen::standin::record;

// The entry point the program calls. Its calling thread starts the loop and becomes the only
// thread the objects will answer on. The environment arrives later through the handler, and the
// folders and options are only recorded.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_folder, PCWSTR user_data_folder, IUnknown* options,
    marlowen::wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    if (handler == nullptr) return E_POINTER;
    // Fails at once if the loop's message window cannot be made.
    if (!Loop::get().start()) return E_FAIL;
    record("environment", "\"browser_folder\":" + json_text(browser_folder) +
                              ",\"user_data_folder\":" + json_text(user_data_folder) +
                              ",\"options\":" + (options != nullptr ? "true" : "false") +
                              ",\"thread\":" + std::to_string(GetCurrentThreadId()));
    auto done = marlowen::wv2::ComRef<
        marlowen::wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler);
    auto finish = [done] {
        // Read when the task runs, so a failure reaches the program through the handler as E_FAIL.
        if (marlowen::standin::fails(L"environment")) {
            done->Invoke(E_FAIL, nullptr);
            return;
        }
        auto environment = marlowen::wv2::ComRef<Environment>::adopt(new Environment);
        done->Invoke(S_OK, environment.get());
    };
    // HOLD names a file. Creation waits until that file exists, which the poll timer checks every
    // 50 ms.
    const std::wstring hold = marlowen::standin::environment_text(L"MARLOWEN_WV2_STANDIN_HOLD");
    if (hold.empty()) {
        Loop::get().post(finish);
    } else {
        Loop::get().post_when(hold, finish);
    }
    return S_OK;
}
