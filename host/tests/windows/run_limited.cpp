// Runs a command line with the limited half of this process's token, as Windows runs a program
// that an administrator starts without "Run as administrator". Wine gives every process it starts
// a full administrator's token, so the installer's tests start it through this to see what an
// ordinary user sees. Usage: run_limited.exe <program> [arguments...]; ends with the program's
// exit status, or 120 to 123 when the program could not be started that way.

#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 120;
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) return 121;
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    const BOOL has_linked =
        GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size);
    CloseHandle(own);
    if (!has_linked) return 122;
    // The command line from the program's name on, quoting kept as given.
    wchar_t* const whole = GetCommandLineW();
    wchar_t* line = std::wcsstr(whole, argv[1]);
    if (line == nullptr) return 120;
    if (line > whole && line[-1] == L'"') --line;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessAsUserW(linked.LinkedToken, nullptr, line, nullptr, nullptr,
                                              FALSE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(linked.LinkedToken);
    if (!started) return 123;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
