// For the benchmarks: watches one window from outside and prints, each time it is mapped, the
// monotonic clock in nanoseconds. The caller notes the same clock when it starts what should
// map the window, so the difference is the latency whatever started it (a selection on a
// Wayland desktop, where no button event can be seen).
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: map_clock WINDOW-ID\n", stderr);
        return 2;
    }
    const Window target = std::strtoul(argv[1], nullptr, 0);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    XSelectInput(display, target, StructureNotifyMask);
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type != MapNotify || e.xmap.window != target) continue;
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("%lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
    }
}
