// The handle table every kind of applet handle uses: which numbers find an
// object, that numbers are never handed out twice within a Machine, and
// that objects are released when their handle closes or the Machine ends.
#include "vm/handle_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vantic {
namespace {

// Counts how many of its kind are alive, to show when the table destroys them.
struct Tracked {
  explicit Tracked(std::shared_ptr<int> alive, int tag = 0) : alive(std::move(alive)), tag(tag) { ++*this->alive; }
  Tracked(Tracked&& other) noexcept : alive(other.alive), tag(other.tag) { other.alive.reset(); }
  ~Tracked() {
    if (alive) --*alive;
  }
  std::shared_ptr<int> alive;
  int tag;
};

struct Bitmap {
  int width;
};

TEST(HandleTable, RefusesForgedClosedAndForeignNumbers) {
  Machine machine;
  HandleTable<std::string>& texts = handleTable<std::string>(machine);
  HandleTable<Bitmap>& bitmaps = handleTable<Bitmap>(machine);
  int32_t text = texts.add("first");
  int32_t bitmap = bitmaps.add(Bitmap{5});
  ASSERT_GT(text, 0);
  ASSERT_GT(bitmap, 0);
  EXPECT_NE(text, bitmap);
  ASSERT_NE(texts.find(text), nullptr);
  EXPECT_EQ(*texts.find(text), "first");
  EXPECT_EQ(bitmaps.find(bitmap)->width, 5);

  struct Case {
    const char* what;
    int32_t number;
  };
  const Case refused[] = {{"zero", 0}, {"negative", -1}, {"most negative", INT32_MIN},
                          {"never handed out", text + bitmap + 100}, {"largest", INT32_MAX},
                          {"another kind's", bitmap}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(texts.find(c.number), nullptr);
    EXPECT_FALSE(texts.holds(c.number));
    EXPECT_FALSE(texts.close(c.number));
  }
  EXPECT_NE(bitmaps.find(bitmap), nullptr) << "closing a foreign number in another table leaves it alone";

  EXPECT_TRUE(texts.close(text));
  EXPECT_EQ(texts.find(text), nullptr);
  EXPECT_FALSE(texts.close(text));
}

TEST(HandleTable, NumbersAreNeverHandedOutTwiceWithinAMachine) {
  Machine machine;
  HandleTable<int>& a = handleTable<int>(machine);
  HandleTable<Bitmap>& b = handleTable<Bitmap>(machine);
  // A table kept inside another state, joined to the Machine's numbers.
  HandleTable<std::string> member;
  member.drawNumbersFrom(handleNumbers(machine));
  std::vector<int32_t> seen;
  for (int round = 0; round < 50; ++round) {
    int32_t x = a.add(round);
    int32_t y = b.add(Bitmap{round});
    int32_t z = member.add("m");
    for (int32_t h : {x, y, z}) {
      EXPECT_GT(h, 0);
      for (int32_t earlier : seen) ASSERT_NE(h, earlier);
      seen.push_back(h);
    }
    // Closing frees the object, never the number.
    a.close(x);
    if (round % 2) b.close(y);
  }
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.size(), 25u);
  EXPECT_EQ(member.size(), 50u);
  EXPECT_EQ(&handleTable<int>(machine), &a) << "one table per kind and Machine";
}

TEST(HandleTable, ObjectsAreDestroyedOnCloseClearAndMachineEnd) {
  auto alive = std::make_shared<int>(0);
  {
    Machine machine;
    HandleTable<Tracked>& table = handleTable<Tracked>(machine);
    int32_t first = table.add(Tracked(alive, 1));
    table.add(Tracked(alive, 2));
    table.add(Tracked(alive, 3));
    EXPECT_EQ(*alive, 3);
    EXPECT_EQ(table.find(first)->tag, 1);
    table.close(first);
    EXPECT_EQ(*alive, 2);
    int tags = 0;
    table.forEach([&](int32_t, Tracked& t) { tags += t.tag; });
    EXPECT_EQ(tags, 5);
    table.clear();
    EXPECT_EQ(*alive, 0);
    table.add(Tracked(alive));
    EXPECT_EQ(*alive, 1);
  }
  EXPECT_EQ(*alive, 0) << "what the applet left open goes with the Machine";
}

TEST(HandleTable, AStandaloneTableNumbersItsOwnHandles) {
  HandleTable<int> one;
  HandleTable<int> two;
  EXPECT_EQ(one.add(7), 1);
  EXPECT_EQ(one.add(8), 2);
  EXPECT_EQ(two.add(9), 1);
  EXPECT_EQ(*one.find(2), 8);
}

}  // namespace
}  // namespace vantic
