// How many files each sheet's complete run writes, in the order the run creates the sheets
// (the order in which the run loads their stores ahead of them).
// What a run writes is fixed, so these are known before it starts: the run's summary counts
// against them the files a stopped sheet, or a sheet never created, did not get to. The
// golden write plan's test checks them against a recorded complete run; when a sheet's
// routines change what they write, that test says which number to change here.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace varnel {

struct SheetPlan {
  std::string_view sheet;  // the sheet's form class
  std::size_t files;       // files its complete run writes
};

inline constexpr std::array<SheetPlan, 5> kSheetPlans{{
    {"tbotoes", 2697},
    {"tbotoes1", 446},
    {"tbotoes2", 2674},
    {"tbotoes3", 1510},
    {"tBotoes5", 2076},
}};

// The files of a complete run.
inline constexpr std::size_t PlannedFiles() {
  std::size_t total = 0;
  for (const SheetPlan& plan : kSheetPlans) total += plan.files;
  return total;
}

}  // namespace varnel
