// A second launch for the single-instance tests: claims the name given as its argument and says
// through its exit status what became of it.

#include "win32_instance_helper.hpp"

#include <cstdio>

#include "platform/windows/win32/win32_single_instance.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: win32_instance_helper KEY\n", stderr);
        return 2;
    }
    const auto instance = marlowen::Win32SingleInstance::claim(argv[1]);
    if (!instance) return marlowen::testing::kHelperHandedOver;
    return instance->holds_name() ? marlowen::testing::kHelperRuns
                                  : marlowen::testing::kHelperRunsAlone;
}
