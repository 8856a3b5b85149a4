#pragma once

typedef struct _GDBusConnection GDBusConnection;

namespace marlowen {

// The program's own name on the session bus. The desktop helpers (the GNOME Shell extension,
// the KWin script) speak only to its owner.
inline constexpr const char* kMarlowenAppName = "dev.ostravel.Marlowen";

// Takes the name for as long as the program runs; the id for g_bus_unown_name. Not replaceable:
// while the program runs, no other program can take it and with it the helpers' answers.
unsigned own_program_bus_name(GDBusConnection* bus);

}  // namespace marlowen
