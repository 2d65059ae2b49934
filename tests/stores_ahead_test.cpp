#include "export/StoresAhead.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "forms/Forms.h"
#include "tests/TestPictures.h"

namespace varnel {
namespace {

using testing_pictures::Bytes;
using testing_pictures::PackText;

// Stores named A to D, each a form of that class with one picture, and a loader that records
// who loaded what; "BAD" cannot be loaded.
class Shelf {
 public:
  Shelf() {
    for (const char* name : {"A", "B", "C", "D"})
      bytes_[name] =
          PackText(std::string("object ") + name + ": T" + name +
                   "\n  object Botao: TImage\n    Picture = bitmap 8x4 24\n  end\nend\n");
  }

  StoresAhead::Loader Loader() {
    return [this](std::string_view name) {
      {
        const std::lock_guard<std::mutex> hold(mutex_);
        loads_.push_back({std::string(name), std::this_thread::get_id()});
      }
      const auto it = bytes_.find(std::string(name));
      if (it == bytes_.end())
        throw forms::Exception("Stored layout " + std::string(name) + " is not in the program");
      return PictureStore::Load(it->second, std::string(name));
    };
  }

  // How often `name` was loaded, and how often on the calling thread.
  int Loads(const std::string& name, bool here = false) {
    const std::lock_guard<std::mutex> hold(mutex_);
    int n = 0;
    for (const auto& [loaded, thread] : loads_)
      if (loaded == name && (!here || thread == std::this_thread::get_id())) ++n;
    return n;
  }

 private:
  std::map<std::string, Bytes> bytes_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::thread::id>> loads_;
};

std::string FormClass(const PictureStore& store) {
  return std::string(store.Components()[0].className);
}

TEST(StoresAhead, TakenInOrderEachStoreIsLoadedOnceOffTheCallingThread) {
  Shelf shelf;
  StoresAhead stores({"A", "B", "C"}, shelf.Loader());
  for (const char* name : {"A", "b", "C"}) {  // names as sheets spell them, case aside
    const PictureStore store = stores.Take(name);
    EXPECT_EQ(FormClass(store), std::string("T") + static_cast<char>(std::toupper(name[0])));
    ASSERT_NE(store.FindPicture("botao", "Picture"), nullptr);
  }
  EXPECT_EQ(stores.TakenAhead(), 3u);
  for (const char* name : {"A", "B", "C"}) {
    EXPECT_EQ(shelf.Loads(name), 1) << name;
    EXPECT_EQ(shelf.Loads(name, /*here=*/true), 0) << name;
  }
  // Past the end of the order, a store is still loaded, here.
  EXPECT_EQ(FormClass(stores.Take("D")), "TD");
  EXPECT_EQ(shelf.Loads("D", true), 1);
}

TEST(StoresAhead, OutOfOrderEverythingIsLoadedWhenAskedFor) {
  Shelf shelf;
  StoresAhead stores({"A", "B", "C"}, shelf.Loader());
  EXPECT_EQ(FormClass(stores.Take("B")), "TB");
  EXPECT_EQ(FormClass(stores.Take("A")), "TA");
  EXPECT_EQ(FormClass(stores.Take("C")), "TC");
  EXPECT_EQ(stores.TakenAhead(), 0u);
  for (const char* name : {"A", "B", "C"}) EXPECT_EQ(shelf.Loads(name, true), 1) << name;
  EXPECT_EQ(shelf.Loads("B"), 1) << "B and C were never loaded ahead";
  EXPECT_EQ(shelf.Loads("C"), 1);
}

TEST(StoresAhead, ALoadErrorIsRaisedByTakeAndTheRestStillLoadAhead) {
  Shelf shelf;
  StoresAhead stores({"A", "BAD", "C"}, shelf.Loader());
  EXPECT_EQ(FormClass(stores.Take("A")), "TA");
  try {
    (void)stores.Take("BAD");
    ADD_FAILURE() << "a store that cannot load was taken";
  } catch (const forms::Exception& error) {
    EXPECT_STREQ(error.what(), "Stored layout BAD is not in the program");
  }
  EXPECT_EQ(FormClass(stores.Take("C")), "TC");
  EXPECT_EQ(stores.TakenAhead(), 3u);
  EXPECT_EQ(shelf.Loads("C", true), 0);
}

TEST(StoresAhead, EndsWithStoresNotTaken) {
  Shelf shelf;
  {
    StoresAhead stores({"A", "B"}, shelf.Loader());
    EXPECT_EQ(FormClass(stores.Take("A")), "TA");
  }  // B may be loading or loaded: either way it is dropped and the thread ends.
  EXPECT_EQ(shelf.Loads("A"), 1);
  EXPECT_LE(shelf.Loads("B"), 1);
}

}  // namespace
}  // namespace varnel
