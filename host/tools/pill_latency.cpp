// For the benchmarks: watches one window from outside and prints, each time it is mapped, the
// milliseconds since the last left-button release or key press anywhere on the screen. It sees
// them the same way the selection watcher and the shortcut do (raw events on the root window).
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: pill_latency WINDOW-ID\n", stderr);
        return 2;
    }
    const Window target = std::strtoul(argv[1], nullptr, 0);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return 1;
    int major = 2, minor = 1;
    if (XIQueryVersion(display, &major, &minor) != Success) return 1;

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonRelease);
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XSelectInput(display, target, StructureNotifyMask);
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);

    std::optional<std::chrono::steady_clock::time_point> released;
    for (;;) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == MapNotify && e.xmap.window == target && released) {
            const std::chrono::duration<double, std::milli> ms =
                std::chrono::steady_clock::now() - *released;
            std::printf("%.1f\n", ms.count());
            std::fflush(stdout);
        }
        if (e.xcookie.type != GenericEvent || e.xcookie.extension != opcode) continue;
        if (!XGetEventData(display, &e.xcookie)) continue;
        const auto* raw = static_cast<const XIRawEvent*>(e.xcookie.data);
        if ((e.xcookie.evtype == XI_RawButtonRelease && raw->detail == 1) ||
            e.xcookie.evtype == XI_RawKeyPress) {
            released = std::chrono::steady_clock::now();
        }
        XFreeEventData(display, &e.xcookie);
    }
}
