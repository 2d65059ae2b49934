// What --list and --verify print reaches their output in one piece, not in one write a line:
// the Windows C runtime leaves an output that is no console unbuffered, and each write there
// costs a system call (under Wine a round trip to its server). The output here is unbuffered
// too and counts the writes it is given.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/Plan.h"
#include "export/InstallRoot.h"
#include "platform/posix/PosixFileSystem.h"
#include "sheets/SheetPlans.h"
#include "tests/TempDir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

struct Written {
  std::string text;
  int writes = 0;
};

// An unbuffered stream that keeps what it is given in `written`.
std::FILE* CountingStream(Written& written) {
  cookie_io_functions_t functions{};
  functions.write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
    auto& into = *static_cast<Written*>(cookie);
    into.text.append(data, size);
    ++into.writes;
    return static_cast<ssize_t>(size);
  };
  std::FILE* stream = fopencookie(&written, "w", functions);
  if (stream != nullptr) std::setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

std::size_t Lines(const std::string& text, const std::string& start) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (text.compare(at, start.size(), start) == 0) ++count;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return count;
}

TEST(PlanOutputTest, ListingAndCheckAreWrittenInOnePiece) {
  testing_support::TempDir tmp;
  fs::create_directories(tmp.path() / "vexon7");
  platform::PosixFileSystem disk{{{'d', tmp.path().string()}}};
  const InstallRoot root = InstallRoot::FromDirectory("d:\\vexon7");

  Written listed, checked, errors;
  std::FILE* listing = CountingStream(listed);
  std::FILE* check = CountingStream(checked);
  std::FILE* err = CountingStream(errors);
  ASSERT_NE(listing, nullptr);
  ASSERT_NE(check, nullptr);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(ListPlan(disk, root, listing, err), 0);
  // Nothing is installed: every planned file is missing, and the check fails.
  EXPECT_EQ(VerifyTree(disk, root, /*strict=*/false, check, err), 1);
  std::fclose(listing);
  std::fclose(check);
  std::fclose(err);

  EXPECT_EQ(Lines(listed.text, "d:\\vexon7\\btn\\"), PlannedFiles());
  EXPECT_EQ(Lines(listed.text, ""), PlannedFiles()) << "one line a write, nothing else";
  EXPECT_EQ(listed.writes, 1);
  EXPECT_EQ(Lines(checked.text, "missing    d:\\vexon7\\btn\\"), PlannedFiles());
  const std::string planned = std::to_string(PlannedFiles());
  EXPECT_NE(checked.text.find(planned + " files checked under d:\\vexon7\\btn: 0 as installed, " +
                              planned + " missing, 0 different; 0 extra.\n"),
            std::string::npos)
      << checked.text.substr(checked.text.size() > 200 ? checked.text.size() - 200 : 0);
  EXPECT_EQ(checked.writes, 1);
  EXPECT_EQ(errors.text, "");
}

}  // namespace
}  // namespace varnel
