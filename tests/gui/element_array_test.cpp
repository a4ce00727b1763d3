/*
 * Checks an array of element entries that makes room ahead of need, orders entries as they arrive
 * and answers reads outside its range with null. The add calls pass a name, a count and a valence
 * in that order, while insert takes a finished entry. Sorting is on by default and has to be
 * switched off before entries arrive to keep their order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gui/element_array.h"

namespace {

TEST(ElementArray, GrowsByTenWhenTheTenthEntryArrivesAndKeepsAFreeSlot) {
  s_array a;
  EXPECT_EQ(a.capacity(), 10);
  for (int i = 0; i < 25; ++i) {
    a.add("C", i, 4);
    EXPECT_LT(a.count(), a.capacity()) << i;
    // At i = 9 the tenth entry arrives and the capacity is already 20, so the count never meets
    // it.
    EXPECT_EQ(a.capacity(), i + 1 < 10 ? 10 : i + 1 < 20 ? 20 : 30) << i;
  }
  a.clear();
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.capacity(), 10);
  EXPECT_TRUE(a.sorted());
}

TEST(ElementArray, GetOutsideTheEntriesIsNullAndReportsTheAccess) {
  s_array a;
  a.add("O", 1, 2);
  a.add("C", 2, 4);
  for (int index : {-1, 2}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(a.get(index), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "ERROR: \nCLASS s_array::get --- access violation \ndemanding Nr:" + std::to_string(index) +
                       " of 2\n");
    EXPECT_EQ(a.at(index), nullptr);
  }
  testing::internal::CaptureStdout();
  ASSERT_NE(a.get(1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_STREQ(a.get(0)->name, "C");
  EXPECT_STREQ(a.get(1)->name, "O");
}

TEST(ElementArray, SortedInsertOrdersByNameBytesThenValenceThenCount) {
  s_array a;
  // Byte order: upper case before lower case, a prefix before its extensions.
  const char* names[] = {"H", "Cl", "FV", "c", "C", "Br"};
  for (const char* n : names) a.add(n, 1, 0);
  // Count 1 and valence 2: valence is compared first, so this lands after the C with valence 0 and
  // count 3.
  a.add("C", 1, 2);
  a.add("C", 3, 0);
  const struct {
    const char* name;
    int valence, count;
  } expected[] = {{"Br", 0, 1}, {"C", 0, 1}, {"C", 0, 3}, {"C", 2, 1}, {"Cl", 0, 1}, {"FV", 0, 1}, {"H", 0, 1}, {"c", 0, 1}};
  ASSERT_EQ(a.count(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(a.at(i)->name, expected[i].name) << i;
    EXPECT_EQ(a.at(i)->valence, expected[i].valence) << i;
    EXPECT_EQ(a.at(i)->count, expected[i].count) << i;
  }
}

TEST(ElementArray, UnsortedKeepsTheOrderOfArrivalAndLongNamesAreCut) {
  s_array a;
  a.setSorted(false);
  a.add("O", 1, 2);
  a.add("ABCDEFGHIJKLMNOPQRST", 1, 1);
  a.add("C", 1, 4);
  ASSERT_EQ(a.count(), 3);
  EXPECT_STREQ(a.at(0)->name, "O");
  // The first 15 of the 20 characters are kept.
  EXPECT_STREQ(a.at(1)->name, "ABCDEFGHIJKLMNO");
  EXPECT_STREQ(a.at(2)->name, "C");
}

TEST(ElementArray, EqualEntriesGoBeforeTheOnesAlreadyThere) {
  s_array a;
  ElementEntry first;
  std::strcpy(first.name, "N");
  first.count = 1;
  a.insert(first);
  const ElementEntry* old = a.at(0);
  a.insert(first);
  ASSERT_EQ(a.count(), 2);
  EXPECT_NE(a.at(0), old);
  // The old entry moves from index 0 to 1 but keeps its address, so a pointer taken before the
  // insertion still reaches it.
  EXPECT_EQ(a.at(1), old);
}

}  // namespace
