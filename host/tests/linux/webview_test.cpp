// The program's web views for real, on a display: the bridge between page and core, the event
// delivery, and the pages' confinement to the program's own origin. The test drives the pages
// from outside with scripts of its own, as a page script would call.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/host_core.hpp"
#include "app/identity.hpp"
#include "platform/linux/gtk/gtk_shell.hpp"
#include "platform/linux/gtk/gtk_windows.hpp"
#include "platform/linux/posix/posix_files.hpp"
#include "support/bridge_contract.hpp"
#include "support/fakes.hpp"
#include "support/temp_dir.hpp"

namespace marlowen::testing {
namespace {

using namespace std::chrono_literals;

// Pumps the default GLib main context until `done` holds. Each round drains every pending source
// and then sleeps 2 ms. It returns false once `limit` (30 s unless given) has passed with `done`
// still false. WebKit's loads and callbacks only progress while this loop runs, so every wait in
// these tests goes through it.
template <typename Done>
bool spin_until(Done done, std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

void spin_for(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    // The condition only turns true after the deadline, and the extra second on the limit keeps
    // spin_until from giving up first. spin_for(500ms), for example, passes a 1.5 s limit and
    // returns after about 500 ms.
    spin_until([&] { return std::chrono::steady_clock::now() > end; }, time + 1s);
}

// The program's windows and views over a core whose desktop services are recording fakes.
struct Program {
    // The shell is made before the core because the core's Platform is given it, and the windows
    // before the pages because create_pages is handed the shell and the core.
    Program() {
        shell = std::make_unique<GtkShell>();
        core = std::make_unique<HostCore>(Platform{*shell, desktop, files, clock}, AccountWork{});
        auto created = create_windows(*shell);
        EXPECT_TRUE(created.has_value());
        auto pages = create_pages(*shell, *core);
        EXPECT_TRUE(pages.has_value());
    }

    // Members are built in declaration order and destroyed in reverse. So the fakes and the clock
    // exist before the constructor passes them to HostCore, and core is destroyed before the shell
    // it refers to.
    TempDir dir;
    FakeDesktop desktop;
    PosixFiles files;
    // The fake clock starts at the real current time.
    FakeClock clock{std::chrono::system_clock::now()};
    std::unique_ptr<GtkShell> shell;
    std::unique_ptr<HostCore> core;
};

// Set by main before RUN_ALL_TESTS. Every test reaches the same windows and pages through it, so
// pages persist from one test to the next.
Program* program = nullptr;

WebKitWebView* view_of(std::string_view label) {
    // Each window holds its web view as its only child, so the view is found through GtkBin under
    // the window's label.
    return WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(program->shell->window(label))));
}

// Runs an async function body in the page and gives back its value as JSON text, or
// "error: ..." when it threw.
std::string run_js(std::string_view label, const std::string& body) {
    // Outcome lives in this stack frame and reaches the callback as its user data, which relies on
    // spin_until below keeping the frame alive until done is set.
    struct Outcome {
        bool done = false;
        std::string text;
    } outcome;
    // WebKit wraps the body as an async function, so it may use await and return. The -1 length
    // means a NUL-terminated body. The nulls pass no arguments, the default script world, no
    // source URI and no cancellable.
    webkit_web_view_call_async_javascript_function(
        view_of(label), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            auto* out = static_cast<Outcome*>(data);
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(view), result, &error);
            // A null value means the function threw or could not run. The GError's message is
            // passed on, with "?" when WebKit gave none.
            if (value == nullptr) {
                out->text = std::string("error: ") + (error ? error->message : "?");
                if (error) g_error_free(error);
            } else {
                // undefined has no JSON form, so it is reported as the bare word undefined. Every
                // other value comes back as compact JSON, so a returned "function" reads
                // "\"function\"" with its quotes, which is why the checks compare quoted text.
                gchar* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
                out->text = json != nullptr ? json : "undefined";
                g_free(json);
                g_object_unref(value);
            }
            out->done = true;
        },
        &outcome);
    // The body goes into the failure message, so a timeout names the script that hung.
    EXPECT_TRUE(spin_until([&] { return outcome.done; })) << body;
    return outcome.text;
}

class WebViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Waits for the card and popup pages to reach full progress and stop loading. The welcome
        // page is left out because it only loads once its window shows.
        for (const char* label : {"card", "popup"}) {
            ASSERT_TRUE(spin_until([&] {
                return webkit_web_view_get_estimated_load_progress(view_of(label)) >= 1.0 &&
                       !webkit_web_view_is_loading(view_of(label));
            })) << label
                << " did not load";
        }
    }
};

// Most starts never show the welcome window, so its page waits until the window first shows.
TEST_F(WebViewTest, WelcomePageLoadsWhenItsWindowFirstShows) {
    // A null URI shows the view has not been pointed at any page yet.
    EXPECT_EQ(webkit_web_view_get_uri(view_of("welcome")), nullptr);
    ASSERT_TRUE(program->shell->show("welcome"));
    ASSERT_TRUE(spin_until([] {
        return webkit_web_view_get_estimated_load_progress(view_of("welcome")) >= 1.0 &&
               !webkit_web_view_is_loading(view_of("welcome"));
    }));
    // The bridge object's presence shows the bridge script ran in the newly loaded page.
    EXPECT_EQ(run_js("welcome", "return typeof window.__MARLOWEN__.invoke;"), "\"function\"");
    EXPECT_EQ(run_js("welcome", "return location.pathname;"), "\"/welcome.html\"");
    // Hides the window again, leaving the shared welcome window as the other tests found it.
    ASSERT_TRUE(program->shell->hide("welcome"));
}

TEST_F(WebViewTest, CommandsReachTheCoreAndRejectionsComeBackAsText) {
    EXPECT_EQ(run_js("popup", "return await window.__MARLOWEN__.invoke('version');"),
              "\"" + std::string(kVersion) + "\"");
    EXPECT_EQ(run_js("popup", "return await window.__MARLOWEN__.invoke('ax_status', {});"), "true");
    // The rejection reaches the page as a string, not an Error. It names the command and the
    // offending argument in backticks, which is what the checks on "string:", "place_card" and
    // "`w`" look for.
    const std::string rejected = run_js("card", R"(
        try { await window.__MARLOWEN__.invoke('place_card', {w: 'wide', h: 1, anchor: [0,0,1,1]}); }
        catch (e) { return typeof e + ':' + e; }
        return 'resolved';)");
    EXPECT_NE(rejected.find("string:"), std::string::npos) << rejected;
    EXPECT_NE(rejected.find("place_card"), std::string::npos) << rejected;
    EXPECT_NE(rejected.find("`w`"), std::string::npos) << rejected;
    EXPECT_NE(run_js("card", R"(
        try { await window.__MARLOWEN__.invoke('no_such_command'); } catch (e) { return String(e); }
        return 'resolved';)")
                  .find("no_such_command"),
              std::string::npos);
    // Nested deeper than the host's reader accepts: refused, not copied.
    EXPECT_EQ(run_js("card", R"(
        let v = 'x'; for (let i = 0; i < 400; i++) v = [v];
        try { await window.__MARLOWEN__.invoke('js_log', {msg: v}); } catch (e) { return 'refused'; }
        return 'resolved';)"),
              "\"refused\"");
}

// The cases every bridge answers alike, sent as the bridge script sends them, over WebKit's own
// channel (the Windows program answers them in its test under Wine).
TEST_F(WebViewTest, AnswersACallAMalformedCallAndAnUnknownCommandAsEveryBridgeDoes) {
    for (const auto& c : bridge_contract_cases()) {
        // The case's message is posted straight to WebKit's handler, bypassing the bridge script.
        // The handler's promise resolves to the reply as JSON text, which run_js wraps as JSON
        // again. So the reply is parsed twice: first to a string, then to the object compared with
        // the expected reply.
        const std::string reply =
            run_js("card", "return await window.webkit.messageHandlers.marlowen.postMessage(" +
                               to_compact_json(Json(c.message)) + ");");
        const auto text = parse_json(reply);
        ASSERT_TRUE(text && text->is_string()) << c.what << ": " << reply;
        EXPECT_EQ(parse_json(text->get<std::string>()), c.reply) << c.what;
    }
}

TEST_F(WebViewTest, OnlyTheMakersPagesAreOpened) {
    // Cleared first, because earlier tests share the same fake desktop.
    program->desktop.opened_urls.clear();
    // Every open_url call resolves to null whether or not it was allowed, so the page cannot tell.
    // Only the fake desktop's record shows that just the first URL was opened. The upper-case
    // scheme, plain http, the longer host, the address hidden in a query and the javascript: URL
    // are not opened.
    const std::string replies = run_js("popup", R"(
        const urls = ['https://www.ostravel.dev/account/marlowen', 'http://www.ostravel.dev/account/marlowen',
                      'HTTPS://www.ostravel.dev/account/marlowen', 'https://www.ostravel.dev.evil.example/',
                      'https://evil.example/?https://www.ostravel.dev/', 'javascript:alert(1)'];
        const out = [];
        for (const url of urls) out.push(await window.__MARLOWEN__.invoke('open_url', {url}));
        return out;)");
    EXPECT_EQ(replies, "[null,null,null,null,null,null]");
    EXPECT_EQ(program->desktop.opened_urls,
              (std::vector<std::string>{"https://www.ostravel.dev/account/marlowen"}));
}

TEST_F(WebViewTest, EventsReachTheirWindowsWithTheirPayloadsIntact) {
    run_js(
        "card",
        "window.__seen = []; window.__MARLOWEN__.listen('probe', (e) => __seen.push(e.payload));");
    run_js(
        "popup",
        "window.__seen = []; window.__MARLOWEN__.listen('probe', (e) => __seen.push(e.payload));");
    // The payload holds text that would end a script tag, every quote kind with a template
    // expression, the JavaScript line separators U+2028 and U+2029, nested values and non-ASCII
    // text. If any of it were pasted into page script unescaped, window.__owned would be set,
    // which the last check rules out.
    const Json hostile = {{"close", "</script><script>window.__owned = 1</script>"},
                          {"quotes", "'\"\\`${window.__owned = 2}`"},
                          {"separators", "a\u2028b\u2029c"},
                          {"nested", {1, 2.5, nullptr, false, {{"k", "v"}}}},
                          {"unicode", "北京 🕒"}};
    // emit_all reaches both pages and emit_to only the card, so the card expects three events and
    // the popup one.
    program->shell->emit_all("probe", hostile);
    program->shell->emit_to("card", "probe", Json("card only"));
    // OrderedJson keeps insertion order. The Object.keys check below shows the page receives text,
    // anchor and force in that order, not sorted.
    OrderedJson ordered;
    ordered["text"] = "1730793600";
    ordered["anchor"] = {{"x", 1}, {"y", 2}};
    ordered["force"] = false;
    program->shell->emit_ordered_to("card", "probe", ordered);
    // Events are delivered asynchronously, so half a second of main loop lets them arrive before
    // __seen is read.
    spin_for(500ms);

    const auto card = parse_json(run_js("card", "return __seen;"));
    const auto popup = parse_json(run_js("popup", "return __seen;"));
    ASSERT_TRUE(card && popup);
    ASSERT_EQ(card->size(), 3u);
    EXPECT_EQ((*card)[0], hostile);
    EXPECT_EQ((*card)[1], "card only");
    ASSERT_EQ(popup->size(), 1u);
    EXPECT_EQ((*popup)[0], hostile);
    EXPECT_EQ(run_js("card", "return Object.keys(__seen[2]);"), R"(["text","anchor","force"])");
    EXPECT_EQ(run_js("card", "return typeof window.__owned;"), "\"undefined\"");
}

// A local listener that counts every connection made to it.
class Listener {
  public:
    Listener() {
        // The zeroed address leaves port 0, so the kernel picks a free loopback port, and
        // getsockname reads back which one. The socket is non-blocking, so accept returns at once
        // when nothing is queued.
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(m_fd, 16);
        socklen_t size = sizeof(address);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~Listener() { close(m_fd); }
    int port() const { return m_port; }
    int connections() {
        // Accepts and closes every queued connection until accept fails on the empty queue. The
        // count is kept across calls, so it is a running total.
        for (int client; (client = accept(m_fd, nullptr, nullptr)) >= 0;) {
            close(client);
            ++m_count;
        }
        return m_count;
    }

  private:
    int m_fd = -1;
    int m_port = 0;
    int m_count = 0;
};

TEST_F(WebViewTest, APageCannotReachTheNetworkOrLeaveTheProgramsOrigin) {
    Listener server;
    ASSERT_GT(server.port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    // The card page tries fetch, a synchronous XHR, an image, a script, a WebSocket and
    // window.open against the live listener. Only the first four can report an outcome. The script
    // and the WebSocket are caught instead by the connection count below.
    const std::string outcome = run_js("card", R"(
        const base = ')" + base + R"(';
        const out = {};
        try { await fetch(base + '/fetch'); out.fetch = 'loaded'; } catch { out.fetch = 'refused'; }
        try { const x = new XMLHttpRequest(); x.open('GET', base + '/xhr', false); x.send(); out.xhr = 'loaded'; }
        catch { out.xhr = 'refused'; }
        out.image = await new Promise((done) => {
            const img = new Image(); img.onload = () => done('loaded'); img.onerror = () => done('refused');
            img.src = base + '/image.png'; });
        const s = document.createElement('script'); s.src = base + '/script.js'; document.head.append(s);
        try { new WebSocket(base.replace('http', 'ws') + '/ws'); } catch {}
        out.popup = window.open(base + '/window') === null ? 'refused' : 'opened';
        return out;)");
    EXPECT_EQ(
        parse_json(outcome),
        parse_json(R"({"fetch":"refused","xhr":"refused","image":"refused","popup":"refused"})"))
        << outcome;

    run_js("card", "location.href = '" + base + "/navigate'; return 1;");
    // Navigation is requested, then the main loop runs for 1.5 s. The view must still show its own
    // card page, and the listener must have accepted no connection from any attempt in this test.
    spin_for(1500ms);
    EXPECT_STREQ(webkit_web_view_get_uri(view_of("card")), "marlowen://app/card.html");
    EXPECT_EQ(server.connections(), 0);
    // The bridge still works, so the refused navigation left the page as it was.
    EXPECT_EQ(run_js("card", "return typeof window.__MARLOWEN__.invoke;"), "\"function\"");
}

}  // namespace
}  // namespace marlowen::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Everything the core writes goes to a temporary home.
    marlowen::testing::TempDir home;
    // The XDG folders point into a temporary home before GTK or the core start, so everything the
    // core writes lands there. home lives until main returns.
    const std::string config = (home.path() / "config").string();
    const std::string data = (home.path() / "data").string();
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // gtk_init_check fails without a display, and the run ends with status 1 instead of running
    // the tests.
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("the web view tests need an X display\n", stderr);
        return 1;
    }
    // The single Program is built after GTK is initialised. Its core is stopped after the tests
    // and before the Program is destroyed at the end of main.
    marlowen::testing::Program running;
    marlowen::testing::program = &running;
    const int status = RUN_ALL_TESTS();
    running.core->stop();
    return status;
}
