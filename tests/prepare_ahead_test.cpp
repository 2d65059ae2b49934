#include "export/PrepareAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "store/PictureStore.h"
#include "store/StoreFormat.h"
#include "tests/TestPictures.h"

namespace varnel {
namespace {

using testing_pictures::Bytes;
using testing_pictures::MakeBitmap;
using testing_pictures::PackText;

// Four packed bitmaps of different sizes (the last larger than everything the queue holds
// ahead), a fifth of the same size as A with other pixels, and a JPEG, which is never packed.
class PrepareAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = PackText(R"(object Sheet: TSheet
  object A: TImage
    Picture = bitmap 64x64 24
  end
  object B: TImage
    Picture = bitmap 32x16 24
  end
  object C: TImage
    Picture = bitmap 64x64 8
  end
  object Big: TImage
    Picture = bitmap 2048x1400 24
  end
  object Twin: TImage
    Picture = bitmap 64x64 24
  end
  object Logo: TImage
    Picture = jpeg 40x30
  end
end
)",
                      {{"A.Picture", MakeBitmap(64, 64, 24, 0, 1)},
                       {"B.Picture", MakeBitmap(32, 16, 24, 0, 2)},
                       {"C.Picture", MakeBitmap(64, 64, 8, 256, 3)},
                       {"Big.Picture", MakeBitmap(2048, 1400, 24, 0, 4)},
                       {"Twin.Picture", MakeBitmap(64, 64, 24, 0, 5)}});
    loaded_.emplace(PictureStore::Load(store_, "TSHEET"));
    for (const char* name : {"A", "B", "C", "Big", "Twin", "Logo"})
      graphics_[name] = loaded_->FindPicture(name, "Picture")->graphic;
    for (const char* name : {"A", "B", "C", "Big", "Twin"})
      ASSERT_TRUE(graphics_[name].Packed()) << name;
  }

  // The stored bytes followed by the unpacked rows: the file an unpacker without a Prepare of
  // its own gives.
  static std::vector<std::uint8_t> File(const forms::TGraphic& graphic) {
    std::vector<std::uint8_t> scratch;
    const auto whole = forms::FileBytes(graphic, scratch);
    return {whole.begin(), whole.end()};
  }
  static std::vector<std::uint8_t> Rows(const forms::TGraphic& graphic) {
    std::vector<std::uint8_t> rows(graphic.rowBytes);
    forms::UnpackRows(graphic, rows);
    return rows;
  }

  // The path a test writes picture `name` to.
  static std::string Path(const std::string& name) { return "d:\\vexon7\\btn\\" + name + ".bmp"; }
  std::vector<ComingWrite> Order(const std::vector<std::string>& names) {
    std::vector<ComingWrite> order;
    for (const std::string& name : names) order.push_back({graphics_.at(name), Path(name)});
    return order;
  }
  PrepareAhead::Prepared Take(PrepareAhead& ahead, const std::string& name) {
    return ahead.Take(graphics_.at(name), Path(name)).file;
  }

  Bytes store_;
  std::optional<PictureStore> loaded_;
  std::map<std::string, forms::TGraphic> graphics_;
};

// The writes of a routine in order, pictures written again into further folders among them:
// every take gives exactly the picture's file.
TEST_F(PrepareAheadTest, TakesInOrderGiveEachPicturesRows) {
  const std::vector<std::string> writes = {"A", "B", "A",   "B", "Logo", "C",    "Big", "C",
                                           "A", "A", "Big", "B", "C",    "Logo", "A"};
  PrepareAhead ahead;
  for (int round = 0; round < 3; ++round) {  // a started order replaces the one before
    ahead.Start(Order(writes));
    for (const std::string& name : writes) {
      SCOPED_TRACE(name);
      if (!graphics_[name].Packed()) continue;  // the writer only asks for packed pictures
      const PrepareAhead::Prepared file = Take(ahead, name);
      ASSERT_NE(file, nullptr);
      EXPECT_TRUE(std::ranges::equal(file->Bytes(), File(graphics_[name])));
    }
  }
}

// A prepared file's buffer serves later pictures once its writes let it go, never while it is
// held: files kept alive across later takes keep their bytes, and a file given in a buffer used
// before (a larger picture's among them) is exactly its own picture's file, no longer.
TEST_F(PrepareAheadTest, BuffersLetGoServeLaterPicturesAndHeldOnesKeepTheirBytes) {
  const std::vector<std::string> writes = {"A", "Twin", "B", "C",   "Big",  "B", "Twin", "A",
                                           "C", "B",    "A", "Big", "Twin", "C", "B",    "A"};
  PrepareAhead ahead;
  for (const std::size_t keepEvery : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    SCOPED_TRACE(keepEvery);
    ahead.Start(Order(writes));
    std::vector<std::pair<std::string, PrepareAhead::Prepared>> held;
    for (std::size_t i = 0; i < writes.size(); ++i) {
      SCOPED_TRACE(writes[i]);
      PrepareAhead::Prepared file = Take(ahead, writes[i]);
      ASSERT_NE(file, nullptr);
      EXPECT_TRUE(std::ranges::equal(file->Bytes(), File(graphics_[writes[i]])));
      if (i % keepEvery == 0) held.emplace_back(writes[i], std::move(file));
    }
    for (const auto& [name, file] : held)
      EXPECT_TRUE(std::ranges::equal(file->Bytes(), File(graphics_[name]))) << name;
  }
}

// Two pictures of the same size, byte for byte as long, with other pixels: each take gives the
// picture's own file, whether they were unpacked for it or it was met again a moment later, and
// the one is never given in the other's place.
TEST_F(PrepareAheadTest, PicturesOfTheSameSizeAreToldApart) {
  const forms::TGraphic& a = graphics_["A"];
  const forms::TGraphic& twin = graphics_["Twin"];
  ASSERT_EQ(twin.width, a.width);
  ASSERT_EQ(twin.height, a.height);
  ASSERT_EQ(twin.depth, a.depth);
  ASSERT_EQ(twin.rowBytes, a.rowBytes);
  ASSERT_EQ(twin.FileSize(), a.FileSize());
  ASSERT_NE(Rows(twin), Rows(a));

  const std::vector<std::string> writes = {"A", "Twin", "Twin", "A", "Twin", "A", "A", "Twin"};
  PrepareAhead ahead;
  ahead.Start(Order(writes));
  for (const std::string& name : writes) {
    SCOPED_TRACE(name);
    const PrepareAhead::Prepared file = Take(ahead, name);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(std::ranges::equal(file->Bytes(), File(graphics_[name])));
  }

  ahead.Start(Order({"A", "Twin"}));
  EXPECT_FALSE(ahead.Take(twin, Path("A")).given) << "A is next, not its twin";
  ahead.Start(Order({"A", "Twin"}));
  EXPECT_FALSE(ahead.Take(a, Path("Twin")).given) << "A is next, to its own path";
}

// Each picture is prepared once for a routine's whole order, however far apart its writes
// are, whichever thread prepares which write: its file is kept from its first write to its
// last. A picture too large to be kept among them (Big) is prepared again for a later write.
namespace counting {
std::mutex mutex;
std::map<const std::uint8_t*, int> prepared;

void Prepare(const forms::TGraphic& graphic, std::span<std::uint8_t> file) {
  {
    const std::lock_guard lock(mutex);
    ++prepared[graphic.packedRows.data()];
  }
  std::vector<std::uint8_t> scratch;
  const auto whole = forms::FileBytes(graphic, scratch);
  std::copy(whole.begin(), whole.end(), file.begin());
}
}  // namespace counting

TEST_F(PrepareAheadTest, EachPictureIsPreparedOnceHoweverFarApartItsWrites) {
  const std::vector<std::string> writes = {"A", "B",    "C",   "Twin", "Logo", "B",   "C", "Twin",
                                           "C", "Logo", "Big", "B",    "Twin", "Big", "A"};
  PrepareAhead ahead(&counting::Prepare);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      const std::lock_guard lock(counting::mutex);
      counting::prepared.clear();
    }
    ahead.Start(Order(writes));
    for (const std::string& name : writes) {
      SCOPED_TRACE(name);
      if (!graphics_[name].Packed()) continue;
      const PrepareAhead::Prepared file = Take(ahead, name);
      ASSERT_NE(file, nullptr);
      EXPECT_TRUE(std::ranges::equal(file->Bytes(), File(graphics_[name])));
    }
    ahead.Stop();
    const std::lock_guard lock(counting::mutex);
    for (const char* name : {"A", "B", "C", "Twin"})
      EXPECT_EQ(counting::prepared[graphics_[name].packedRows.data()], 1) << name;
    EXPECT_EQ(counting::prepared[graphics_["Big"].packedRows.data()], 2);
  }
}

// A writer that would wait for the thread prepares the next picture nobody has begun. The
// thread here stops at its first picture until the writer has prepared two itself: without
// the writer's help the two would wait for each other (the thread gives up after a while, and
// the test fails). Whoever prepared them, the takes give each picture's file, through the
// Prepare given.
namespace helping {
std::mutex mutex;
std::condition_variable changed;
std::thread::id writer;
int byWriter = 0, byThread = 0;
bool threadGaveUp = false;

void Prepare(const forms::TGraphic& graphic, std::span<std::uint8_t> file) {
  {
    std::unique_lock lock(mutex);
    if (std::this_thread::get_id() == writer) {
      ++byWriter;
      changed.notify_all();
    } else if (byThread++ == 0 &&
               !changed.wait_for(lock, std::chrono::seconds(20), [] { return byWriter >= 2; })) {
      threadGaveUp = true;
    }
  }
  std::vector<std::uint8_t> scratch;
  const auto whole = forms::FileBytes(graphic, scratch);
  std::copy(whole.begin(), whole.end(), file.begin());
  file[0] = 'P';  // marks the file as this Prepare's
}
}  // namespace helping

TEST_F(PrepareAheadTest, WriterPreparesRatherThanWaits) {
  helping::writer = std::this_thread::get_id();
  const std::vector<std::string> writes = {"A", "B", "C", "Twin", "B", "A", "C", "Twin"};
  PrepareAhead ahead(&helping::Prepare);
  ahead.Start(Order(writes));
  for (const std::string& name : writes) {
    SCOPED_TRACE(name);
    const PrepareAhead::Prepared file = Take(ahead, name);
    ASSERT_NE(file, nullptr);
    std::vector<std::uint8_t> expected = File(graphics_[name]);
    expected[0] = 'P';
    EXPECT_TRUE(std::ranges::equal(file->Bytes(), expected));
  }
  ahead.Stop();
  std::lock_guard lock(helping::mutex);
  EXPECT_FALSE(helping::threadGaveUp);
  EXPECT_GE(helping::byWriter, 2);
}

// With a check, every write is prepared and checked, pictures that are not packed too, on
// whichever thread prepared it: the thread here stops at its first check until the writer has
// checked two itself. Each take gives its write's verdict, and its file only when the file is
// not right there already.
namespace checking {
std::mutex mutex;
std::condition_variable changed;
std::thread::id writer;
int byWriter = 0, byThread = 0;
bool threadGaveUp = false, wrongThreadTold = false;
}  // namespace checking

TEST_F(PrepareAheadTest, ChecksOnEitherThreadGiveEachWritesVerdict) {
  checking::writer = std::this_thread::get_id();
  // What stands at each path: the path names the picture whose file stands there.
  const std::vector<std::pair<std::string, std::string>> writes = {
      {"A", "A"}, {"B", "A"}, {"Logo", "Logo"}, {"C", "C"},  {"Twin", "A"},
      {"A", "A"}, {"B", "B"}, {"Logo", "B"},    {"C", "Big"}};
  std::vector<ComingWrite> order;
  for (std::size_t i = 0; i < writes.size(); ++i)
    order.push_back({graphics_[writes[i].first],
                     "d:\\f" + std::to_string(i) + "\\" + writes[i].second + ".bmp"});
  std::map<std::string, std::vector<std::uint8_t>> standing;
  for (const ComingWrite& write : order) {
    const std::string name = write.path.substr(write.path.rfind('\\') + 1);
    standing[write.path] = File(graphics_[name.substr(0, name.size() - 4)]);
  }
  const PrepareAhead::Check check = [&](const ComingWrite& write, std::size_t lane) {
    const bool onWriter = lane == PrepareAhead::kWriterLane;
    {
      std::unique_lock lock(checking::mutex);
      if ((std::this_thread::get_id() == checking::writer) != onWriter)
        checking::wrongThreadTold = true;
      if (onWriter) {
        ++checking::byWriter;
        checking::changed.notify_all();
      } else if (checking::byThread++ == 0 &&
                 !checking::changed.wait_for(lock, std::chrono::seconds(20),
                                             [] { return checking::byWriter >= 2; })) {
        checking::threadGaveUp = true;
      }
    }
    return File(write.graphic) == standing.at(write.path) ? PrepareAhead::Verdict::kRight
                                                          : PrepareAhead::Verdict::kWrong;
  };

  PrepareAhead ahead;
  ahead.Start(order, check);
  for (const ComingWrite& write : order) {
    SCOPED_TRACE(write.path);
    const PrepareAhead::Taken taken = ahead.Take(write.graphic, write.path);
    ASSERT_TRUE(taken.given);
    const bool right = File(write.graphic) == standing.at(write.path);
    EXPECT_EQ(taken.verdict, right ? PrepareAhead::Verdict::kRight : PrepareAhead::Verdict::kWrong);
    if (right || !write.graphic.Packed()) {
      EXPECT_EQ(taken.file, nullptr);
    } else {
      ASSERT_NE(taken.file, nullptr);
      EXPECT_TRUE(std::ranges::equal(taken.file->Bytes(), File(write.graphic)));
    }
  }
  ahead.Stop();
  std::lock_guard lock(checking::mutex);
  EXPECT_FALSE(checking::threadGaveUp);
  EXPECT_FALSE(checking::wrongThreadTold);
  EXPECT_GE(checking::byWriter, 2);
  EXPECT_EQ(checking::byWriter + checking::byThread, static_cast<int>(order.size()));
}

// Several threads check at once, each in a lane of its own: before the writer takes anything,
// the three threads are all inside a check together. Every write is still checked exactly
// once and taken in order with its own verdict, and a lane is always the same thread (lane 0
// the writer's), so a caller may give each lane buffers of its own.
namespace lanes {
constexpr std::size_t kCheckers = 3;
std::mutex mutex;
std::condition_variable changed;
int inFlight = 0, mostAtOnce = 0;
bool gaveUp = false;
std::map<std::size_t, std::thread::id> threadOfLane;
bool laneMoved = false;
std::map<std::string, int> checks;
}  // namespace lanes

TEST_F(PrepareAheadTest, SeveralThreadsCheckAtOnceEachInItsLane) {
  using lanes::kCheckers;
  const std::vector<std::string> names = {"A", "B", "C", "Twin", "Logo", "A", "Big", "B"};
  std::vector<ComingWrite> order;
  std::map<std::string, bool> right;
  for (std::size_t i = 0; i < 40; ++i) {
    const std::string& name = names[i % names.size()];
    order.push_back({graphics_[name], "d:\\f" + std::to_string(i) + "\\" + name + ".bmp"});
    right[order.back().path] = i % 3 != 0;
  }
  const PrepareAhead::Check check = [&](const ComingWrite& write, std::size_t lane) {
    std::unique_lock lock(lanes::mutex);
    const auto [at, first] = lanes::threadOfLane.emplace(lane, std::this_thread::get_id());
    if (!first && at->second != std::this_thread::get_id()) lanes::laneMoved = true;
    ++lanes::checks[write.path];
    ++lanes::inFlight;
    lanes::mostAtOnce = std::max(lanes::mostAtOnce, lanes::inFlight);
    lanes::changed.notify_all();
    // The first checks wait for one another: they end only once all three are in at once.
    if (lanes::mostAtOnce < static_cast<int>(kCheckers) &&
        !lanes::changed.wait_for(lock, std::chrono::seconds(20),
                                 [] { return lanes::mostAtOnce >= static_cast<int>(kCheckers); }))
      lanes::gaveUp = true;
    --lanes::inFlight;
    return right.at(write.path) ? PrepareAhead::Verdict::kRight : PrepareAhead::Verdict::kWrong;
  };

  PrepareAhead ahead;
  ahead.Start(order, check, kCheckers);
  {
    std::unique_lock lock(lanes::mutex);
    ASSERT_TRUE(lanes::changed.wait_for(lock, std::chrono::seconds(20), [] {
      return lanes::mostAtOnce >= static_cast<int>(kCheckers);
    })) << "the threads never checked at once";
  }
  for (const ComingWrite& write : order) {
    SCOPED_TRACE(write.path);
    const PrepareAhead::Taken taken = ahead.Take(write.graphic, write.path);
    ASSERT_TRUE(taken.given);
    EXPECT_EQ(taken.verdict,
              right.at(write.path) ? PrepareAhead::Verdict::kRight : PrepareAhead::Verdict::kWrong);
    if (!right.at(write.path) && write.graphic.Packed()) {
      ASSERT_NE(taken.file, nullptr);
      EXPECT_TRUE(std::ranges::equal(taken.file->Bytes(), File(write.graphic)));
    } else {
      EXPECT_EQ(taken.file, nullptr);
    }
  }
  ahead.Stop();
  std::lock_guard lock(lanes::mutex);
  EXPECT_FALSE(lanes::gaveUp);
  EXPECT_FALSE(lanes::laneMoved);
  EXPECT_EQ(lanes::mostAtOnce, static_cast<int>(kCheckers))
      << "more at once than there are threads";
  std::map<std::thread::id, std::size_t> laneOfThread;
  for (const auto& [lane, thread] : lanes::threadOfLane) {
    EXPECT_LE(lane, kCheckers);
    EXPECT_EQ(lane == PrepareAhead::kWriterLane, thread == std::this_thread::get_id()) << lane;
    EXPECT_TRUE(laneOfThread.emplace(thread, lane).second) << "two lanes on one thread";
  }
  for (const ComingWrite& write : order) EXPECT_EQ(lanes::checks[write.path], 1) << write.path;
}

// A picture out of the announced order, or after its end, is not given: the writer unpacks it
// itself, and so it does for the rest of the routine.
TEST_F(PrepareAheadTest, OutOfOrderIsNotGuessed) {
  PrepareAhead ahead;
  ahead.Start(Order({"A", "B", "C"}));
  ASSERT_NE(Take(ahead, "A"), nullptr);
  EXPECT_EQ(Take(ahead, "C"), nullptr);
  EXPECT_EQ(Take(ahead, "B"), nullptr) << "nothing more is unpacked ahead";

  ahead.Start(Order({"A"}));
  ASSERT_NE(Take(ahead, "A"), nullptr);
  EXPECT_EQ(Take(ahead, "A"), nullptr) << "past the end";
}

// A damaged stream is not given, so the writer meets the error where it belongs.
TEST_F(PrepareAheadTest, DamagedPictureIsLeftToTheWriter) {
  forms::TGraphic damaged = graphics_["B"];
  Bytes packed(damaged.packedRows.begin(), damaged.packedRows.end());
  packed[packed.size() / 2] ^= 0x5A;
  damaged.packedRows = packed;
  PrepareAhead ahead;
  ahead.Start({{graphics_["A"], Path("A")}, {damaged, Path("B")}, {graphics_["C"], Path("C")}});
  ASSERT_NE(Take(ahead, "A"), nullptr);
  EXPECT_FALSE(ahead.Take(damaged, Path("B")).given);
  EXPECT_EQ(Take(ahead, "C"), nullptr);
}

// A routine that ends early (an error) stops the unpacking wherever it is; nothing waits.
TEST_F(PrepareAheadTest, StoppingEarlyEndsTheWork) {
  std::vector<std::string> many;
  for (int i = 0; i < 200; ++i) many.push_back(i % 3 == 0 ? "Big" : (i % 3 == 1 ? "A" : "C"));
  for (int taken : {0, 1, 5}) {
    SCOPED_TRACE(taken);
    PrepareAhead ahead;
    ahead.Start(Order(many));
    for (int i = 0; i < taken; ++i) ASSERT_NE(Take(ahead, many[i]), nullptr);
    ahead.Stop();
    EXPECT_EQ(Take(ahead, many[taken]), nullptr);
  }
  PrepareAhead destroyedWhileWorking;
  destroyedWhileWorking.Start(Order(many));
}

}  // namespace
}  // namespace varnel
