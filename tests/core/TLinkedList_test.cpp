/*
 * Tests a linked list that stores pointers to items, addresses them by position and can be built
 * for use by several threads. Pushing hands an item to the list and returns the new count;
 * DeleteAt takes it out and hands it back to the caller. The first tests follow the links through
 * removal, moves and copying on one thread. The last two run a producer against a consumer, and a
 * count against a clear.
 */
#include "core/TLinkedList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace {

struct Rule {
    int element = 0;
    char pad[48] = {};
};

// Made with new because the list works with raw pointers. Once pushed, the item belongs to the
// list until DeleteAt returns it.
Rule *rule(int element)
{
    auto *r = new Rule;
    r->element = element;
    return r;
}

// Reads the items from front to back. Each one is dereferenced, so the list may hold no null item.
std::vector<int> elements(const TLinkedList<Rule> &list)
{
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.GetAt(i)->element);
    return out;
}

} // namespace

TEST(TLinkedList, EmptyListHasNothingAtAnyIndex)
{
    TLinkedList<Rule> list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.DeleteAt(0), nullptr);
    EXPECT_FALSE(list.MoveUp(0));
    EXPECT_FALSE(list.MoveDown(0));
}

TEST(TLinkedList, PushesAndReachesItemsFromBothEnds)
{
    TLinkedList<Rule> list;
    EXPECT_EQ(list.PushBack(rule(1)), 1);
    EXPECT_EQ(list.PushBack(rule(2)), 2);
    EXPECT_EQ(list.PushBack(rule(3)), 3);
    EXPECT_EQ(list.GetAt(2)->element, 3);
    EXPECT_EQ(list.PushFront(rule(4)), 4);
    EXPECT_EQ(elements(list), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(list.GetAt(4), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST(TLinkedList, DeleteAtHandsTheItemBackAndRelinks)
{
    TLinkedList<Rule> list;
    for (int i = 1; i <= 4; ++i)
        list.PushBack(rule(i));
    // The unique_ptr frees the item, which the list no longer owns. The removals take the tail, a
    // middle entry, the head and then the only entry, since each relinks differently: 1 2 3 4,
    // then 1 2 3, 1 3, 3 and empty.
    std::unique_ptr<Rule> tail(list.DeleteAt(3));
    EXPECT_EQ(tail->element, 4);
    EXPECT_EQ(list.GetAt(list.Count() - 1)->element, 3);
    std::unique_ptr<Rule> middle(list.DeleteAt(1));
    EXPECT_EQ(middle->element, 2);
    std::unique_ptr<Rule> head(list.DeleteAt(0));
    EXPECT_EQ(head->element, 1);
    EXPECT_EQ(elements(list), (std::vector<int>{3}));
    std::unique_ptr<Rule> last(list.DeleteAt(0));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.PushBack(rule(9)), 1); // head and tail were reset
    EXPECT_EQ(list.GetAt(0)->element, 9);
}

TEST(TLinkedList, MovesEntriesWithoutCopyingThem)
{
    TLinkedList<Rule> list;
    list.PushBack(rule(1));
    EXPECT_FALSE(list.MoveDown(0)); // fewer than two entries
    list.PushBack(rule(2));
    // Keeps the address, so the check after the move shows that the same object changed place and
    // was not copied.
    Rule *b = list.GetAt(1);
    EXPECT_TRUE(list.MoveUp(1));
    EXPECT_EQ(list.GetAt(0), b);
    EXPECT_EQ(elements(list), (std::vector<int>{2, 1}));
    list.PushBack(rule(3));
    EXPECT_FALSE(list.MoveUp(0));
    EXPECT_FALSE(list.MoveDown(2));
    // From 2 1 3 this gives 2 3 1. The two moves up below lead through 2 1 3 to 1 2 3.
    EXPECT_TRUE(list.MoveDown(1));
    EXPECT_EQ(elements(list), (std::vector<int>{2, 3, 1}));
    EXPECT_TRUE(list.MoveUp(2));
    EXPECT_TRUE(list.MoveUp(1));
    EXPECT_EQ(elements(list), (std::vector<int>{1, 2, 3}));
    // The tail follows the moves: pushing appends after the real last entry.
    list.PushBack(rule(4));
    EXPECT_EQ(elements(list), (std::vector<int>{1, 2, 3, 4}));
}

TEST(TLinkedList, CopyFromAppendsIndependentCopies)
{
    TLinkedList<Rule> target, source;
    target.PushBack(rule(1));
    target.PushBack(rule(2));
    source.PushBack(rule(7));
    // A null item counts as an entry in the source but is skipped in the copy, so the target grows
    // from 2 to 4 and not to 5.
    source.PushBack(nullptr);
    source.PushBack(rule(8));
    target.CopyFrom(&source);
    EXPECT_EQ(target.Count(), 4);
    EXPECT_EQ(elements(target), (std::vector<int>{1, 2, 7, 8}));
    EXPECT_NE(target.GetAt(2), source.GetAt(0));
    // The copy still reads 7 afterwards, which proves that the items were copied and not shared.
    source.GetAt(0)->element = 70;
    EXPECT_EQ(target.GetAt(2)->element, 7);
    target.CopyFrom(nullptr);
    EXPECT_EQ(target.Count(), 4);
}

TEST(TLinkedList, CopyFromItselfCopiesEachItemOnce)
{
    for (bool threadSafe : {false, true}) {
        TLinkedList<Rule> list(threadSafe);
        list.PushBack(rule(1));
        list.PushBack(rule(2));
        // The list grows while it is being read, so copying has to stop at the old end or it would
        // chase its own additions. With locking on, source and target also share one lock, which
        // must not block itself.
        list.CopyFrom(&list);
        EXPECT_EQ(elements(list), (std::vector<int>{1, 2, 1, 2}));
    }
}

TEST(TLinkedList, TwoThreadsLoseAndDuplicateNothing)
{
    constexpr int kItems = 20000;
    TLinkedList<Rule> queue(true);
    // Used by the consumer thread alone until it is joined; only then does the test read it, so it
    // needs no lock.
    std::set<int> taken;
    std::thread producer([&] {
        for (int i = 0; i < kItems; ++i)
            queue.PushBack(rule(i));
    });
    std::thread consumer([&] {
        // If an item were lost, the loop would never reach its count. The deadline turns that into
        // a failed test after 60 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (static_cast<int>(taken.size()) < kItems &&
               std::chrono::steady_clock::now() < deadline) {
            // With a single consumer nobody else removes items, so a count above 0 still holds
            // when DeleteAt is called.
            if (queue.Count() == 0) {
                std::this_thread::yield();
                continue;
            }
            std::unique_ptr<Rule> item(queue.DeleteAt(0));
            if (item) {
                EXPECT_TRUE(taken.insert(item->element).second) << "duplicate " << item->element;
            }
        }
    });
    producer.join();
    consumer.join();
    EXPECT_EQ(static_cast<int>(taken.size()), kItems);
    EXPECT_EQ(queue.Count(), 0);
}

TEST(TLinkedList, ClearOnOneThreadHoldsOffOtherThreads)
{
    TLinkedList<Rule> queue(true);
    // Many items make the clear last long enough for the other thread to have a chance of meeting
    // it halfway.
    for (int i = 0; i < 200000; ++i)
        queue.PushBack(rule(i));
    std::atomic<bool> started{false};
    std::thread clearer([&] {
        // Set just before the clear, so that the main thread takes its count as close to it as
        // possible.
        started = true;
        queue.Clear();
    });
    while (!started)
        std::this_thread::yield();
    // Whatever the interleaving, a count is taken before or after the whole clear.
    const int seen = queue.Count();
    clearer.join();
    // Any number in between would mean that the lock was released while the items were being
    // removed.
    EXPECT_TRUE(seen == 0 || seen == 200000) << seen;
    EXPECT_EQ(queue.Count(), 0);
}
