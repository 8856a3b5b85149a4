/*
 * Reads the user a process runs as from its token: of() asks for the TokenUser size, then fills a
 * byte buffer holding the TOKEN_USER and the SID it points into. sid(), sid_text() and same_as()
 * read that buffer and return null, empty or false when it was never filled.
 */
#include "platform/windows/win32/win32_user.hpp"

// After windows.h, which it needs.
#include <sddl.h>

#include "platform/windows/win32/win32_handle.hpp"

namespace marlowen {

ProcessUser ProcessUser::of(HANDLE process) {
    ProcessUser user;
    HANDLE raw = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return user;
    const Handle token(raw);
    DWORD size = 0;
    // This first call only reports the needed size; zero means there is nothing to read.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return user;
    std::vector<BYTE> buffer(size);
    if (GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
        user.m_token_user = std::move(buffer);
    }
    return user;
}

PSID ProcessUser::sid() const {
    if (!valid()) return nullptr;
    return reinterpret_cast<const TOKEN_USER*>(m_token_user.data())->User.Sid;
}

std::wstring ProcessUser::sid_text() const {
    wchar_t* text = nullptr;
    if (!valid() || !ConvertSidToStringSidW(sid(), &text)) return {};
    std::wstring result(text);
    // ConvertSidToStringSidW allocates the text with LocalAlloc, so it is freed after the copy.
    LocalFree(text);
    return result;
}

bool ProcessUser::same_as(const ProcessUser& other) const {
    return valid() && other.valid() && EqualSid(sid(), other.sid()) != FALSE;
}

}  // namespace marlowen
