#include "platform/windows/win32/win32_single_instance.hpp"

#include "platform/windows/win32/win32_text.hpp"
#include "platform/windows/win32/win32_user.hpp"

namespace marlowen {
namespace {

constexpr int kAttempts = 40;
constexpr DWORD kRetryMilliseconds = 25;

// The window's process runs as this user, in this session.
bool owned_by_this_user(HWND window, DWORD& process_id) {
    process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    DWORD their_session = 0;
    DWORD our_session = 0;
    if (process_id == 0 || !ProcessIdToSessionId(process_id, &their_session) ||
        !ProcessIdToSessionId(GetCurrentProcessId(), &our_session) ||
        their_session != our_session) {
        return false;
    }
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process.valid()) return false;
    return ProcessUser::of(process.get()).same_as(ProcessUser::current());
}

struct Names {
    std::wstring mutex;
    std::wstring window_class;
    std::wstring window_title;
    std::wstring message;
};

Names names_for(std::string_view key, const std::wstring& sid) {
    const std::wstring wide_key = widen(key);
    // "Local\": the namespace of this logon session.
    return Names{L"Local\\" + wide_key + L"." + sid, wide_key + L".instance", sid,
                 wide_key + L".open"};
}

enum class HandOver { Done, NobodyListens, Refused };

HandOver hand_over(const Names& names, UINT message) {
    const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, names.window_class.c_str(),
                                      names.window_title.c_str());
    if (window == nullptr) return HandOver::NobodyListens;
    DWORD process_id = 0;
    if (!owned_by_this_user(window, process_id)) return HandOver::Refused;
    // This launch was started by the user and may pass the foreground on, so that the popup the
    // running instance opens comes up focused.
    AllowSetForegroundWindow(process_id);
    return PostMessageW(window, message, 0, 0) ? HandOver::Done : HandOver::NobodyListens;
}

}  // namespace

std::unique_ptr<Win32SingleInstance> Win32SingleInstance::claim(std::string_view key) {
    std::unique_ptr<Win32SingleInstance> instance(new Win32SingleInstance());
    const std::wstring sid = ProcessUser::current().sid_text();
    if (sid.empty()) return instance;
    const Names names = names_for(key, sid);
    instance->m_message = RegisterWindowMessageW(names.message.c_str());
    if (instance->m_message == 0) return instance;

    // A holder that is just starting has its mutex before its window; one that is just ending
    // may still have its window: try again for a while.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        Handle mutex(CreateMutexW(nullptr, FALSE, names.mutex.c_str()));
        if (!mutex.valid()) return instance;  // held by another account: run, alone
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            Win32SingleInstance* self = instance.get();
            instance->m_window = Win32HiddenWindow::create(
                names.window_class, names.window_title, Win32HiddenWindow::Kind::MessageOnly,
                [self](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                    // Answered here, so that the system never destroys the window: a request
                    // to end that comes before anyone listens is ignored.
                    if (message == WM_CLOSE) {
                        if (self->m_on_close) self->m_on_close();
                        return 0;
                    }
                    if (message != self->m_message) return std::nullopt;
                    if (self->m_on_launch) {
                        self->m_on_launch();
                    } else {
                        self->m_pending = true;
                    }
                    return 0;
                });
            if (instance->m_window) instance->m_mutex = std::move(mutex);
            return instance;
        }
        const HandOver result = hand_over(names, instance->m_message);
        mutex.reset();
        if (result == HandOver::Done) return nullptr;
        if (result == HandOver::Refused) return instance;
        Sleep(kRetryMilliseconds);
    }
    return instance;
}

// The window goes first: a launch in between finds the name held and no window, and tries again
// until the name is free, rather than posting to a window that no longer listens.
Win32SingleInstance::~Win32SingleInstance() {
    m_window.reset();
    m_mutex.reset();
}

void Win32SingleInstance::on_close_request(std::function<void()> on_close) {
    m_on_close = std::move(on_close);
}

void Win32SingleInstance::listen(std::function<void()> on_launch) {
    if (!m_window) return;
    m_on_launch = std::move(on_launch);
    if (m_pending) {
        m_pending = false;
        PostMessageW(m_window->handle(), m_message, 0, 0);
    }
}

}  // namespace marlowen
