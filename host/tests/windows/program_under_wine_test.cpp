// The real marlowen.exe under Wine, with the test stand-in for the WebView2 runtime beside it:
// start-up, the bridge from the pages, a second launch and quitting, each watched from outside
// the program (its files, its windows, its exit status and what the stand-in recorded).
//
// Arguments: the path of marlowen.exe and of the stand-in's WebView2Loader.dll.

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/command_args.hpp"
#include "app/identity.hpp"
#include "app/page_bridge.hpp"
#include "app/page_origin.hpp"
#include "base/json.hpp"
#include "platform/windows/webview2/wv2_views.hpp"
#include "platform/windows/win32/win32_text.hpp"
#include "support/bridge_contract.hpp"

namespace marlowen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous: a loaded two-core machine starting Wine programs.
constexpr auto kPatience = 90s;

std::vector<std::string>& arguments() {
    static std::vector<std::string> list;
    return list;
}

// CMake hands over this machine's paths; Wine sees its root as drive Z:.
fs::path windows_path(const std::string& path) {
    if (!path.starts_with('/')) return fs::path(widen(path));
    std::string converted = "Z:" + path;
    for (char& c : converted) {
        if (c == '/') c = '\\';
    }
    return fs::path(widen(converted));
}

fs::path known_folder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    fs::path result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) result = path;
    CoTaskMemFree(path);
    return result;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// A member of a recorded observation, null when it has none.
const Json& field(const Json& record, const char* key) {
    static const Json kNone;
    const auto found = record.find(key);
    return found != record.end() ? *found : kNone;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Program {
  public:
    ~Program() { end(); }
    // With `capture_errors`, what the program writes to its standard error is kept for errors().
    bool start(const fs::path& exe, bool capture_errors = false) {
        std::wstring command = L"\"" + exe.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        HANDLE write_end = nullptr;
        if (capture_errors) {
            SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
            if (!CreatePipe(&m_errors, &write_end, &inherit, 1 << 16)) return false;
            SetHandleInformation(m_errors, HANDLE_FLAG_INHERIT, 0);
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdError = write_end;
        }
        PROCESS_INFORMATION info{};
        const BOOL started =
            CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, capture_errors, 0,
                           nullptr, exe.parent_path().c_str(), &startup, &info);
        if (write_end != nullptr) CloseHandle(write_end);
        if (!started) return false;
        CloseHandle(info.hThread);
        m_process = info.hProcess;
        m_id = info.dwProcessId;
        return true;
    }
    // The exit status once it ended within `patience`.
    std::optional<DWORD> wait(std::chrono::milliseconds patience = kPatience) {
        if (m_process == nullptr) return std::nullopt;
        if (WaitForSingleObject(m_process, static_cast<DWORD>(patience.count())) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD status = 0;
        GetExitCodeProcess(m_process, &status);
        return status;
    }
    void end() {
        if (m_process == nullptr) return;
        if (WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0) {
            TerminateProcess(m_process, 99);
            WaitForSingleObject(m_process, 10000);
        }
        CloseHandle(m_process);
        m_process = nullptr;
        if (m_errors != nullptr) CloseHandle(m_errors);
        m_errors = nullptr;
    }
    DWORD id() const { return m_id; }
    // Everything written to standard error, once the program ended.
    std::string errors() {
        std::string text;
        char buffer[4096];
        DWORD read = 0;
        while (m_errors != nullptr && ReadFile(m_errors, buffer, sizeof(buffer), &read, nullptr) &&
               read > 0) {
            text.append(buffer, read);
        }
        return text;
    }

  private:
    HANDLE m_errors = nullptr;
    HANDLE m_process = nullptr;
    DWORD m_id = 0;
};

// A top-level window of process `id` titled `title`, visible unless `visible_only` is false.
HWND find_window(DWORD id, const std::wstring& title, bool visible_only = true) {
    struct Search {
        DWORD id;
        const std::wstring* title;
        bool visible_only;
        HWND found;
    } search{id, &title, visible_only, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t text[128] = {};
            GetWindowTextW(window, text, 128);
            if (owner == s->id && *s->title == text &&
                (!s->visible_only || IsWindowVisible(window))) {
                s->found = window;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class ProgramUnderWine : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(prepare_folder());
        // A first start: no data of an earlier run in this prefix.
        std::error_code ignored;
        fs::remove_all(s_roaming, ignored);
        fs::remove_all(s_local, ignored);
        // A page that calls while it loads, before the program has finished starting.
        send("card", R"({"id":100,"cmd":"get_settings","args":{}})");
        start_program();
    }
    // A folder with a copy of the program, the stand-in beside it and the stand-in's inbox.
    static void prepare_folder() {
        ASSERT_EQ(arguments().size(), 2u) << "usage: test <marlowen.exe> <WebView2Loader.dll>";
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        s_folder = fs::path(temp) / (L"marlowen-program-" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ignored;
        fs::remove_all(s_folder, ignored);
        fs::create_directories(s_folder / L"standin" / L"inbox");
        fs::copy_file(windows_path(arguments()[0]), s_folder / L"marlowen.exe");
        fs::copy_file(windows_path(arguments()[1]), s_folder / L"WebView2Loader.dll");
        s_roaming = known_folder(FOLDERID_RoamingAppData) / widen(kIdentifier);
        s_local = known_folder(FOLDERID_LocalAppData) / widen(kIdentifier);
        ASSERT_FALSE(s_roaming.parent_path().empty());
    }
    // Settings of an earlier run: no welcome, which would take the focus.
    static void ran_before() {
        fs::create_directories(s_roaming);
        std::ofstream(s_roaming / L"settings.json", std::ios::binary) << "{}";
    }
    // With `hold`, the stand-in's runtime starts only once that file exists.
    static void start_program(const fs::path& hold = {}) {
        SetEnvironmentVariableW(L"MARLOWEN_WV2_STANDIN_DIR", (s_folder / L"standin").c_str());
        SetEnvironmentVariableW(L"MARLOWEN_WV2_STANDIN_FAIL", nullptr);
        SetEnvironmentVariableW(L"MARLOWEN_WV2_STANDIN_HOLD",
                                hold.empty() ? nullptr : hold.c_str());
        s_program = new Program;
        ASSERT_TRUE(s_program->start(s_folder / L"marlowen.exe"));
    }
    static void TearDownTestSuite() {
        delete s_program;
        s_program = nullptr;
        std::error_code ignored;
        fs::remove_all(s_folder, ignored);
    }

    // Every observation the stand-in recorded so far.
    static std::vector<Json> records() {
        std::vector<Json> list;
        std::ifstream in(s_folder / L"standin" / L"log.jsonl", std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            // The last line may be half written.
            if (auto parsed = parse_json(line); parsed && parsed->is_object()) {
                list.push_back(std::move(*parsed));
            }
        }
        return list;
    }
    static std::optional<Json> wait_for_record(const std::function<bool(const Json&)>& wanted) {
        std::optional<Json> found;
        wait_until([&] {
            for (const Json& record : records()) {
                if (wanted(record)) {
                    found = record;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // The last visibility the stand-in saw for `page`.
    static std::optional<bool> visibility(const std::string& page) {
        std::optional<bool> visible;
        for (const Json& record : records()) {
            if (field(record, "kind") == "visibility" && field(record, "page") == page) {
                visible = field(record, "visible").get<bool>();
            }
        }
        return visible;
    }

    // As if `page` had called chrome.webview.postMessage(text), from `source` when given.
    static void send(const std::string& page, const std::string& text,
                     const std::string& source = {}) {
        post(page, (source.empty() ? "" : "Source: " + source + "\n") + text, L".json");
    }
    // A letter the stand-in acts on as `page`: a message, a navigation or a new window.
    static void post(const std::string& page, const std::string& text, const wchar_t* kind) {
        const fs::path inbox = s_folder / L"standin" / L"inbox";
        const std::wstring name = widen(page) + L"-" + std::to_wstring(++s_letters);
        {
            std::ofstream out(inbox / (name + L".part"), std::ios::binary);
            out << text;
        }
        fs::rename(inbox / (name + L".part"), inbox / (name + kind));
    }
    // What the host posted to `page` that parses into a reply to call `id`.
    static std::optional<Json> wait_for_reply(const std::string& page, std::uint64_t id) {
        auto found = wait_for_record([&](const Json& r) {
            if (field(r, "kind") != "posted" || field(r, "page") != page) return false;
            const auto message = parse_json(field(r, "message").get<std::string>());
            return message && message->is_object() && message->contains("id") &&
                   (*message)["id"] == id;
        });
        if (!found) return std::nullopt;
        return parse_json((*found)["message"].get<std::string>()).value();
    }

    static inline fs::path s_folder;
    static inline fs::path s_roaming;
    static inline fs::path s_local;
    static inline Program* s_program = nullptr;
    static inline int s_letters = 0;
};

TEST_F(ProgramUnderWine, FirstStartWritesItsFilesAndShowsOnlyTheWelcome) {
    const fs::path settings = s_roaming / L"settings.json";
    ASSERT_TRUE(wait_until([&] { return parse_json(read_file(settings)).has_value(); }))
        << "no settings.json in " << narrow(s_roaming.wstring());
    EXPECT_EQ(*parse_json(read_file(settings)), Json::object());

    const std::string log = read_file(s_local / L"logs" / L"marlowen.log");
    // One start line: "<unix seconds> start <version> trusted=true".
    EXPECT_NE(log.find(" start " + std::string(kVersion) + " trusted=true\n"), std::string::npos)
        << log;

    EXPECT_TRUE(wait_until(
        [&] { return find_window(s_program->id(), L"Welcome to Marlowen") != nullptr; }));
    EXPECT_TRUE(wait_until([&] { return visibility("welcome") == true; }));
    EXPECT_TRUE(wait_until([&] { return visibility("card").has_value(); }));
    EXPECT_EQ(visibility("card"), false);
    EXPECT_TRUE(wait_until([&] { return visibility("popup").has_value(); }));
    EXPECT_EQ(visibility("popup"), false);
}

TEST_F(ProgramUnderWine, ClosingTheWelcomeHidesItAndTheProgramRuns) {
    const HWND welcome = find_window(s_program->id(), L"Welcome to Marlowen");
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(PostMessageW(welcome, WM_CLOSE, 0, 0));
    EXPECT_TRUE(wait_until([&] { return visibility("welcome") == false; }));
    EXPECT_TRUE(IsWindow(welcome));
    EXPECT_EQ(s_program->wait(0ms), std::nullopt);
}

TEST_F(ProgramUnderWine, ServesEachPageAndItsScriptFromThePrivateOriginAfterTheBridge) {
    const std::string origin(kWebViewOrigin);
    for (const std::string page : {"card", "popup", "welcome"}) {
        SCOPED_TRACE(page);
        for (const std::string& file : {page + ".html", page + ".js"}) {
            const auto served = wait_for_record([&](const Json& r) {
                return field(r, "kind") == "resource" && field(r, "uri") == origin + "/" + file;
            });
            ASSERT_TRUE(served.has_value()) << file;
            EXPECT_EQ((*served)["status"], 200) << file;
            EXPECT_GT((*served)["bytes"].get<int>(), 0) << file;
            EXPECT_EQ((*served)["headers"]["Content-Security-Policy"],
                      content_security_policy(kWebViewOrigin))
                << file;
        }
        const auto created = wait_for_record([&](const Json& r) {
            return field(r, "kind") == "document_created" && field(r, "page") == page;
        });
        ASSERT_TRUE(created.has_value());
        ASSERT_EQ((*created)["scripts"].size(), 1u);
        EXPECT_EQ((*created)["scripts"][0], std::string(bridge_script()));
        EXPECT_EQ((*created)["settings"]["web_message"], true);
        EXPECT_EQ((*created)["settings"]["dev_tools"], false);
        EXPECT_EQ((*created)["settings"]["host_objects"], false);
        EXPECT_EQ((*created)["settings"]["accelerator_keys"], false);
    }
}

TEST_F(ProgramUnderWine, AnswersThePagesCallsOnTheirOwnThread) {
    send("popup", R"({"id":1,"cmd":"get_settings","args":{}})");
    const auto settings = wait_for_reply("popup", 1);
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(*settings, *parse_json(R"({"id":1,"ok":{}})"));

    send("card", R"({"id":2,"cmd":"no_such_command","args":{}})");
    const auto unknown = wait_for_reply("card", 2);
    ASSERT_TRUE(unknown.has_value());
    EXPECT_EQ((*unknown)["err"], unknown_command_text("no_such_command"));
    EXPECT_FALSE(unknown->contains("ok"));

    // A call made while the program was still starting is answered too.
    EXPECT_EQ(wait_for_reply("card", 100), parse_json(R"({"id":100,"ok":{}})"));

    // A command that runs on a worker thread.
    send("popup", R"({"id":7,"cmd":"account_sync","args":{}})");
    EXPECT_EQ(wait_for_reply("popup", 7), parse_json(R"({"id":7,"ok":null})"));

    // Nothing reached the views from a thread other than the one that made them, which the
    // runtime refuses.
    for (const Json& r : records()) {
        EXPECT_NE(field(r, "kind"), "wrong_thread") << field(r, "method");
    }
}

// The cases every bridge answers alike (the Linux web views answer them in their own test).
TEST_F(ProgramUnderWine, AnswersACallAMalformedCallAndAnUnknownCommandAsEveryBridgeDoes) {
    const auto cases = testing::bridge_contract_cases();
    for (const auto& c : cases) send("welcome", c.message);
    for (const auto& c : cases) {
        EXPECT_EQ(wait_for_reply("welcome", c.reply["id"].get<std::uint64_t>()),
                  std::optional<Json>(c.reply))
            << c.what;
    }
}

TEST_F(ProgramUnderWine, SavedSettingsReachTheFileAndEveryPage) {
    send("popup", R"({"id":3,"cmd":"set_settings","args":{"value":{"timezone":"UTC"}}})");
    const auto saved = wait_for_reply("popup", 3);
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->contains("ok")) << to_compact_json(*saved);

    const Json expected = *parse_json(R"({"timezone":"UTC"})");
    EXPECT_TRUE(wait_until([&] {
        const auto written = parse_json(read_file(s_roaming / L"settings.json"));
        return written && *written == expected;
    })) << read_file(s_roaming / L"settings.json");
    for (const std::string page : {"card", "popup", "welcome"}) {
        const auto event = wait_for_record([&](const Json& r) {
            if (field(r, "kind") != "posted" || field(r, "page") != page) return false;
            const auto message = parse_json(field(r, "message").get<std::string>());
            return message && (*message)["event"] == "settings" &&
                   (*message)["payload"] == expected;
        });
        EXPECT_TRUE(event.has_value()) << page;
    }
}

TEST_F(ProgramUnderWine, IgnoresMessagesFromAnotherOrigin) {
    const std::string sources[] = {
        "https://example.com/popup.html",
        "http://app.marlowen.invalid/popup.html",
        "https://app.marlowen.invalid.example.com/popup.html",
        "https://app.marlowen.invalid@example.com/popup.html",
    };
    std::uint64_t id = 40;
    for (const std::string& source : sources) {
        send("popup", R"({"id":)" + std::to_string(id++) + R"(,"cmd":"get_settings"})", source);
    }
    for (const std::string& source : sources) {
        ASSERT_TRUE(wait_for_record([&](const Json& r) {
                        return field(r, "kind") == "delivered" && field(r, "source") == source;
                    }).has_value())
            << source;
    }
    // Messages are handled in order, one at a time: once a later one is answered, the foreign
    // ones had their turn.
    send("popup", R"({"id":5,"cmd":"get_settings","args":{}})");
    ASSERT_TRUE(wait_for_reply("popup", 5).has_value());
    for (const Json& r : records()) {
        if (field(r, "kind") != "posted") continue;
        const auto message = parse_json(field(r, "message").get<std::string>());
        EXPECT_FALSE(message && message->contains("id") && (*message)["id"] >= 40 &&
                     (*message)["id"] < id)
            << field(r, "message");
    }
}

TEST_F(ProgramUnderWine, KeepsEachViewOnThePrivateOriginAndInItsOwnWindow) {
    const std::string own = std::string(kWebViewOrigin) + "/popup.html";
    const struct {
        std::string uri;
        bool cancelled;
    } cases[] = {
        {"https://example.com/", true},
        {"http://app.marlowen.invalid/popup.html", true},
        {"https://app.marlowen.invalid.example.com/popup.html", true},
        {own, false},
    };
    for (const auto& c : cases) post("popup", c.uri, L".navigate");
    for (const auto& c : cases) {
        const auto seen = wait_for_record([&](const Json& r) {
            return field(r, "kind") == "navigation_starting" && field(r, "by_page") == true &&
                   field(r, "uri") == c.uri;
        });
        ASSERT_TRUE(seen.has_value()) << c.uri;
        EXPECT_EQ(field(*seen, "cancelled"), c.cancelled) << c.uri;
    }
    // Nothing was asked of another origin.
    for (const Json& r : records()) EXPECT_NE(field(r, "kind"), "unfiltered") << field(r, "uri");

    post("popup", "https://example.com/", L".open");
    const auto opened =
        wait_for_record([](const Json& r) { return field(r, "kind") == "new_window"; });
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(field(*opened, "handled"), true);
}

TEST_F(ProgramUnderWine, ASecondLaunchEndsAtOnceAndShowsThePopup) {
    Program second;
    ASSERT_TRUE(second.start(s_folder / L"marlowen.exe"));
    EXPECT_EQ(second.wait(), std::optional<DWORD>(0));
    EXPECT_TRUE(wait_until([&] { return visibility("popup") == true; }));
}

TEST_F(ProgramUnderWine, ThePopupHidesWhenAnotherWindowTakesTheFocus) {
    ASSERT_TRUE(wait_until([&] { return visibility("popup") == true; }));
    const HWND other = CreateWindowExW(0, L"STATIC", L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                       0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    EXPECT_TRUE(wait_until([&] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        return visibility("popup") == false;
    }));
    DestroyWindow(other);
}

TEST_F(ProgramUnderWine, QuitFromAPageEndsTheProgram) {
    send("popup", R"({"id":6,"cmd":"quit","args":{}})");
    EXPECT_EQ(s_program->wait(), std::optional<DWORD>(0));
}

// A later start, with a settings file that cannot be read.
class ProgramStartedAgain : public ProgramUnderWine {
  protected:
    static constexpr std::string_view kGarbage = "{not json";
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(prepare_folder());
        fs::create_directories(s_roaming);
        std::ofstream(s_roaming / L"settings.json", std::ios::binary) << kGarbage;
        start_program();
    }
};

TEST_F(ProgramStartedAgain, ShowsNoWindowAndStartsFromEmptySettings) {
    for (const std::string page : {"card", "popup", "welcome"}) {
        EXPECT_TRUE(wait_until([&] { return visibility(page).has_value(); })) << page;
        EXPECT_EQ(visibility(page), false) << page;
    }
    EXPECT_EQ(find_window(s_program->id(), L"Welcome to Marlowen"), nullptr);

    send("popup", R"({"id":1,"cmd":"get_settings","args":{}})");
    EXPECT_EQ(wait_for_reply("popup", 1), parse_json(R"({"id":1,"ok":{}})"));
    // Not a first run: the unreadable file is left as it is.
    EXPECT_EQ(read_file(s_roaming / L"settings.json"), kGarbage);
}

// A second launch while the first is still waiting for its runtime.
class ProgramLaunchedWhileStarting : public ProgramUnderWine {
  protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(prepare_folder());
        // The welcome would take the focus and hide the popup.
        ran_before();
        start_program(s_folder / L"release");
    }
};

TEST_F(ProgramLaunchedWhileStarting, OpensThePopupOnceStarted) {
    ASSERT_TRUE(wait_for_record([](const Json& r) {
                    return field(r, "kind") == "environment";
                }).has_value());
    Program second;
    ASSERT_TRUE(second.start(s_folder / L"marlowen.exe"));
    EXPECT_EQ(second.wait(), std::optional<DWORD>(0));

    std::ofstream(s_folder / L"release") << "";
    EXPECT_TRUE(wait_until([&] { return visibility("popup") == true; }));
}

// A program that waits with every window hidden, its quiet period shortened to a second.
class ProgramAtRest : public ProgramUnderWine {
  protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(prepare_folder());
        ran_before();
        SetEnvironmentVariableW(L"MARLOWEN_IDLE_AFTER", L"1");
        start_program();
        SetEnvironmentVariableW(L"MARLOWEN_IDLE_AFTER", nullptr);
    }

    // The calls the stand-in saw for `page`'s rest, in order, with what came of each that did not
    // simply happen.
    static std::vector<std::string> rest_calls(const std::string& page) {
        std::vector<std::string> calls;
        for (const Json& r : records()) {
            if (field(r, "kind") != "rest" || field(r, "page") != page) continue;
            const std::string outcome = field(r, "outcome").get<std::string>();
            calls.push_back(field(r, "call").get<std::string>() +
                            (outcome == "done" ? "" : " " + outcome));
        }
        return calls;
    }
    static std::size_t count(const std::vector<std::string>& calls, const std::string& call) {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
    }
    // How many messages were handed to `page` while it was suspended, which it would hold.
    static int posted_while_asleep(const std::string& page) {
        bool asleep = false;
        int posted = 0;
        for (const Json& r : records()) {
            if (field(r, "page") != page) continue;
            if (field(r, "kind") == "posted" && asleep) ++posted;
            if (field(r, "kind") != "rest") continue;
            const Json& call = field(r, "call");
            if (call == "suspend" && field(r, "outcome") == "done") asleep = true;
            if (call == "resume" || call == "resumed_by_visibility") asleep = false;
        }
        return posted;
    }
    // Waits for `page`'s `n`th suspension.
    static bool suspended(const std::string& page, std::size_t n = 1) {
        return wait_until([&] { return count(rest_calls(page), "suspend") >= n; });
    }
};

TEST_F(ProgramAtRest, PagesSpareMemoryAtOnceAndAreSuspendedAfterTheQuietPeriod) {
    for (const std::string page : {"card", "popup", "welcome"}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(suspended(page));
        EXPECT_EQ(rest_calls(page),
                  (std::vector<std::string>{"invisible", "memory_low", "suspend"}));
    }
}

TEST_F(ProgramAtRest, APageWakesForWhatItIsHandedAndForItsWindowThenRestsAgain) {
    for (const std::string page : {"card", "popup", "welcome"}) ASSERT_TRUE(suspended(page));

    // A reply and an event reach a sleeping page woken first, its window still hidden; with no
    // window shown, it sleeps again after another quiet period.
    send("card", R"({"id":1,"cmd":"get_settings","args":{}})");
    ASSERT_TRUE(wait_for_reply("card", 1).has_value());
    EXPECT_TRUE(suspended("card", 2));
    send("popup", R"({"id":2,"cmd":"set_settings","args":{"value":{"timezone":"UTC"}}})");
    ASSERT_TRUE(wait_for_reply("popup", 2).has_value());
    ASSERT_TRUE(wait_for_record([](const Json& r) {
                    if (field(r, "kind") != "posted" || field(r, "page") != "card") return false;
                    const auto message = parse_json(field(r, "message").get<std::string>());
                    return message && (*message)["event"] == "settings";
                }).has_value());
    EXPECT_TRUE(suspended("card", 3));
    EXPECT_EQ(count(rest_calls("card"), "resume"), 2u);

    // A second launch shows the popup: running, at full memory and drawn.
    Program second;
    ASSERT_TRUE(second.start(s_folder / L"marlowen.exe"));
    EXPECT_EQ(second.wait(), std::optional<DWORD>(0));
    ASSERT_TRUE(wait_until([&] { return visibility("popup") == true; }));
    std::vector<std::string> calls = rest_calls("popup");
    const auto shown = std::find(calls.begin(), calls.end(), "visible");
    ASSERT_NE(shown, calls.end());
    ASSERT_GE(shown - calls.begin(), 2);
    EXPECT_EQ(*(shown - 1), "memory_normal");
    // Woken for the settings it was sent or for its window: either way it runs when shown.
    EXPECT_EQ(count(std::vector<std::string>(calls.begin(), shown), "resume"),
              count(std::vector<std::string>(calls.begin(), shown), "suspend"));

    // Nothing is suspended while a window is up.
    const std::size_t suspensions = count(calls, "suspend");
    Sleep(2000);
    EXPECT_EQ(count(rest_calls("popup"), "suspend"), suspensions);
    EXPECT_EQ(visibility("popup"), true);

    // Closed, it rests again: hidden, then suspended, which the runtime accepts only then.
    const HWND popup = find_window(s_program->id(), widen(kProductName));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(PostMessageW(popup, WM_CLOSE, 0, 0));
    EXPECT_TRUE(suspended("popup", suspensions + 1));
    calls = rest_calls("popup");
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"invisible", "memory_low", "suspend"}));
    for (const Json& r : records()) {
        EXPECT_NE(field(r, "kind"), "wrong_thread") << field(r, "method");
        EXPECT_NE(field(r, "outcome"), "refused_while_visible") << field(r, "page");
    }
    for (const std::string page : {"card", "popup", "welcome"}) {
        EXPECT_EQ(posted_while_asleep(page), 0) << page;
    }
}

// A runtime too old to suspend a page or to aim its memory: the program runs as it did.
class ProgramOnAnOldRuntime : public ProgramAtRest {
  protected:
    static void SetUpTestSuite() {
        SetEnvironmentVariableW(L"MARLOWEN_WV2_STANDIN_OLD", L"1");
        ProgramAtRest::SetUpTestSuite();
        SetEnvironmentVariableW(L"MARLOWEN_WV2_STANDIN_OLD", nullptr);
    }
};

TEST_F(ProgramOnAnOldRuntime, ShowsItsWindowsAndAnswersItsPagesAfterTheQuietPeriod) {
    ASSERT_TRUE(wait_for_record([](const Json& r) {
                    return field(r, "kind") == "rest" && field(r, "page") == "welcome";
                }).has_value());
    // Twice the quiet period.
    Sleep(2000);
    send("card", R"({"id":1,"cmd":"get_settings","args":{}})");
    EXPECT_EQ(wait_for_reply("card", 1), parse_json(R"({"id":1,"ok":{}})"));
    Program second;
    ASSERT_TRUE(second.start(s_folder / L"marlowen.exe"));
    EXPECT_EQ(second.wait(), std::optional<DWORD>(0));
    EXPECT_TRUE(wait_until([&] { return visibility("popup") == true; }));
    // Only the views' visibility followed their windows.
    for (const std::string page : {"card", "popup", "welcome"}) {
        for (const std::string& call : rest_calls(page)) {
            EXPECT_TRUE(call == "visible" || call == "invisible") << page << ": " << call;
        }
    }
}

// A runtime that cannot make its environment or a view ends the start with the fatal text, not a
// crash or a program without windows.
TEST(ProgramWithABrokenRuntime, StopsWithTheFatalText) {
    ASSERT_EQ(arguments().size(), 2u);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const fs::path folder =
        fs::path(temp) / (L"marlowen-broken-" + std::to_wstring(GetCurrentProcessId()));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    fs::copy_file(windows_path(arguments()[0]), folder / L"marlowen.exe");
    fs::copy_file(windows_path(arguments()[1]), folder / L"WebView2Loader.dll");
    SetEnvironmentVariableW(L"MARLOWEN_WV2_STANDIN_DIR", nullptr);

    const struct {
        const wchar_t* failing;
        std::string text;
    } cases[] = {
        {L"environment", "the WebView2 runtime could not be started (0x80004005)"},
        {L"controller", "cannot create the web view of card (0x80004005)"},
        // A view without its bridge, its pages or its origin lock does not run.
        {L"add_WebMessageReceived", "cannot attach the message handler of card (0x80004005)"},
        {L"add_WebResourceRequested", "cannot attach the resource handler of card (0x80004005)"},
        {L"add_NavigationStarting", "cannot attach the navigation handler of card (0x80004005)"},
        {L"add_NewWindowRequested", "cannot attach the new-window handler of card (0x80004005)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.failing));
        SetEnvironmentVariableW(L"MARLOWEN_WV2_STANDIN_FAIL", c.failing);
        SetEnvironmentVariableW(L"MARLOWEN_WV2_STANDIN_HOLD", nullptr);
        Program program;
        ASSERT_TRUE(program.start(folder / L"marlowen.exe", true));
        EXPECT_EQ(program.wait(), std::optional<DWORD>(3));
        EXPECT_EQ(program.errors(), "error while building Marlowen: " + c.text + "\n");
    }
    SetEnvironmentVariableW(L"MARLOWEN_WV2_STANDIN_FAIL", nullptr);
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace marlowen

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) marlowen::arguments().emplace_back(argv[i]);
    return RUN_ALL_TESTS();
}
