#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace marlowen {

// The user a process runs as, read from its token. Not valid when the token cannot be read.
class ProcessUser {
  public:
    static ProcessUser of(HANDLE process);
    static ProcessUser current() { return of(GetCurrentProcess()); }

    bool valid() const { return !m_token_user.empty(); }
    PSID sid() const;
    // The SID in its "S-1-5-…" form; empty when not valid.
    std::wstring sid_text() const;
    bool same_as(const ProcessUser& other) const;

  private:
    std::vector<BYTE> m_token_user;  // a TOKEN_USER and the SID it points into
};

}  // namespace marlowen
