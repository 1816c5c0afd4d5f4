/*
 * Tests a bounded history of spin numbers and roles. Reset sets the capacity and empties the list,
 * and Push adds an entry, dropping the oldest once the capacity is full. Text joins the entries
 * newest first as number:role, with CRLF between entries and none after the last.
 */
#include "engine/history.h"

#include <gtest/gtest.h>

namespace zq {
namespace {

TEST(HistoryList, KeepsTheNewestEntriesNewestFirst) {
    HistoryList list;
    list.Reset(3);
    EXPECT_EQ(list.Text(), "");
    list.Push(1, Role::Big);
    EXPECT_EQ(list.Text(), "1:BIG");
    list.Push(2, Role::Replay);
    list.Push(3, Role::FifteenCoin);
    list.Push(4, Role::Miss);  // 1 drops out
    EXPECT_EQ(list.Text(), "4:ハズレ\r\n3:15枚\r\n2:リプ");
    list.Push(5, Role::Cherry);
    list.Push(1234, Role::Reg);
    // With capacity 3, pushing 5 and then 1234 pushes out 3 and 2, so 1234, 5 and 4 remain.
    EXPECT_EQ(list.Text(), "1234:REG\r\n5:チェリー\r\n4:ハズレ");
}

TEST(HistoryList, ZeroCapacityKeepsNothing) {
    HistoryList list;
    list.Reset(0);
    list.Push(1, Role::Big);
    EXPECT_EQ(list.Size(), 0);
    EXPECT_EQ(list.Text(), "");
}

TEST(HistoryList, ResetEmptiesTheList) {
    HistoryList list;
    list.Reset(500);
    // After 600 pushes into 500 places, entries 101 to 600 remain, with 600 first.
    for (int i = 1; i <= 600; ++i) list.Push(static_cast<std::uint64_t>(i), Role::Big);
    EXPECT_EQ(list.Size(), 500);
    EXPECT_EQ(list.Text().substr(0, 9), "600:BIG\r\n");
    list.Reset(25);
    EXPECT_EQ(list.Text(), "");
}

}  // namespace
}  // namespace zq
