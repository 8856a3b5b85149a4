#pragma once

namespace marlowen::testing {

// The helper's exit statuses.
inline constexpr int kHelperHandedOver = 10;
inline constexpr int kHelperRuns = 11;
inline constexpr int kHelperRunsAlone = 12;

}  // namespace marlowen::testing
