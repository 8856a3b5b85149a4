#pragma once

#include <windows.h>

#include "watcher/app_identity.hpp"

namespace marlowen {

// The executable of the process that owns the foreground window. Never fails: a missing window,
// a process that refuses the query (one of higher integrity, say) or a failed query give empty
// members.
AppIdentity foreground_identity();

// The same for one process.
AppIdentity process_identity(DWORD process_id);

}  // namespace marlowen
