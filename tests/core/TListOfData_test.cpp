// The frame list: newest first, insertion by position, lookups that leave their out-arguments
// alone for an invalid index, and records freed without their pictures and layers.
#include "core/TListOfData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The destructor reports through destroyed, so a test can see whether the list ever deletes a
// picture it was only lent. With a null pointer the picture goes silently.
struct Picture
{
    int id = 0;
    // Borrowed: the flag must outlive the picture, or this pointer must be set back to null first,
    // because the destructor writes through it.
    bool *destroyed = nullptr;
    ~Picture()
    {
        if (destroyed)
            *destroyed = true;
    }
};
struct Layer
{
    int id = 0;
};

using List = TListOfData<Picture, Layer>;
using Entry = List::Entry;

// Three frames, newest first: times 3, 2, 1 with pictures 3, 2, 1 and layers 30, 20, 10.
struct Frames
{
    Picture pictures[3] = {{3}, {2}, {1}};
    Layer layers[3] = {{30}, {20}, {10}};
    // The records in the list point into the two arrays above, which are declared first and so are
    // destroyed after it.
    List list;

    // count may be 0 to 3, as the arrays hold three elements.
    explicit Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto entry = std::make_unique<Entry>();
            // Only the newest frame has version 101, so a version lookup at index 0 can't pass by
            // returning another record's value.
            entry->VersionNo = i == 0 ? 101 : 100;
            entry->Picture = &pictures[i];
            entry->Layer = &layers[i];
            entry->FileTime = 3 - i;
            // Inserting at Count() appends, so the falling times 3, 2, 1 keep the list newest
            // first.
            list.Insert(list.Count(), std::move(entry));
        }
    }
    // The times in list order, which lets a case check a whole insertion or deletion with one
    // comparison.
    std::vector<double> times() const
    {
        std::vector<double> out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(list.GetEntry(i)->FileTime);
        return out;
    }
};

// One row of the table: check runs on a fresh Frames that was filled with the given number of
// frames.
struct Case
{
    const char *name;
    int frames;
    std::function<void(Frames &)> check;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the bytes
// of the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

const Case cases[] = {
    {"empty_list_answers_null_and_leaves_the_time", 0,
     [](Frames &f) {
         // No frame has the time -7, so finding it unchanged afterwards proves that the failed
         // lookups wrote nothing.
         double time = -7;
         EXPECT_EQ(f.list.Count(), 0);
         EXPECT_EQ(f.list.GetPicture(0, time), nullptr);
         EXPECT_FALSE(f.list.GetFileTime(0, time));
         EXPECT_EQ(time, -7);
     }},
    {"index_minus_1_and_count_are_invalid", 3,
     [](Frames &f) {
         double time = -7;
         std::int32_t version = -7;
         EXPECT_EQ(f.list.GetPicture(-1, time), nullptr);
         EXPECT_EQ(f.list.GetLayer(3, time), nullptr);
         EXPECT_EQ(f.list.GetPictureAndVersion(3, time, version), nullptr);
         EXPECT_EQ(f.list.GetEntry(-1), nullptr);
         EXPECT_EQ(time, -7);
         EXPECT_EQ(version, -7);
     }},
    {"lookups_give_the_entry_fields", 3,
     [](Frames &f) {
         double time = 0;
         std::int32_t version = 0;
         EXPECT_EQ(f.list.GetPictureAndVersion(0, time, version), &f.pictures[0]);
         EXPECT_EQ(time, 3);
         EXPECT_EQ(version, 101);
         EXPECT_EQ(f.list.GetLayer(2, time), &f.layers[2]);
         EXPECT_EQ(time, 1);
         EXPECT_TRUE(f.list.GetFileTime(1, time));
         EXPECT_EQ(time, 2);
     }},
    {"set_picture_replaces_without_freeing", 2,
     [](Frames &f) {
         // The old and the new picture share this flag, so the destruction of either would show.
         bool destroyed = false;
         Picture other{9, &destroyed};
         f.pictures[1].destroyed = &destroyed;
         EXPECT_TRUE(f.list.SetPicture(1, &other));
         EXPECT_FALSE(destroyed);
         double time = 0;
         EXPECT_EQ(f.list.GetPicture(1, time), &other);
         EXPECT_FALSE(f.list.SetPicture(2, &other));
         EXPECT_FALSE(f.list.SetLayer(-1, nullptr));
         // Null is accepted as a layer, so a null answer from GetLayer can also come from a valid
         // index.
         EXPECT_TRUE(f.list.SetLayer(0, nullptr));
         EXPECT_EQ(f.list.GetLayer(0, time), nullptr);
         // The fixture's pictures outlive this lambda and its flag. Without the reset their
         // destructors would write to a variable that is gone.
         f.pictures[1].destroyed = nullptr;
         other.destroyed = nullptr;
     }},
    {"delete_last_keeps_the_order_and_hands_the_record_back", 3,
     [](Frames &f) {
         std::unique_ptr<Entry> record = f.list.Delete(2);
         ASSERT_TRUE(record);
         EXPECT_EQ(record->Picture, &f.pictures[2]);
         EXPECT_EQ(f.times(), (std::vector<double>{3, 2}));
         // With two records left, index 2 has become the count, so the same call now returns null
         // and removes nothing.
         EXPECT_EQ(f.list.Delete(2), nullptr);
         EXPECT_EQ(f.list.Delete(-1), nullptr);
         EXPECT_EQ(f.list.Count(), 2);
     }},
    {"insert_at_0_shifts_the_others_back", 3,
     [](Frames &f) {
         auto entry = std::make_unique<Entry>();
         entry->FileTime = 4;
         // The entry is moved into the list, so the returned pointer is the way to recognise the
         // record afterwards.
         Entry *raw = f.list.Insert(0, std::move(entry));
         EXPECT_EQ(f.list.GetEntry(0), raw);
         EXPECT_EQ(f.times(), (std::vector<double>{4, 3, 2, 1}));
     }},
    {"insert_in_the_middle_and_beyond_the_ends", 2,
     [](Frames &f) {
         // From {3, 2}: position 1 gives {3, 2.5, 2}, 9 is taken as the end and appends 0.5, and
         // -4 is taken as the front and puts 5 first.
         for (const auto &[position, time] : {std::pair{1, 2.5}, {9, 0.5}, {-4, 5.0}}) {
             auto entry = std::make_unique<Entry>();
             entry->FileTime = time;
             f.list.Insert(position, std::move(entry));
         }
         EXPECT_EQ(f.times(), (std::vector<double>{5, 3, 2.5, 2, 0.5}));
     }},
};

class FrameList : public testing::TestWithParam<Case>
{
};

TEST_P(FrameList, EdgeCases)
{
    Frames frames(GetParam().frames);
    GetParam().check(frames);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FrameList, testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FrameList, DestructorFreesRecordsButNotPicturesOrLayers)
{
    bool destroyed[2] = {false, false};
    // The pictures are owned outside the inner block, so they are still alive when the list is
    // destroyed at its end.
    auto pictures = std::make_unique<Picture[]>(2);
    {
        List list;
        for (int i = 0; i < 2; ++i) {
            pictures[i].destroyed = &destroyed[i];
            auto entry = std::make_unique<Entry>();
            entry->Picture = &pictures[i];
            list.Insert(0, std::move(entry));
        }
    }
    EXPECT_FALSE(destroyed[0]);
    EXPECT_FALSE(destroyed[1]);
    for (int i = 0; i < 2; ++i)
        pictures[i].destroyed = nullptr;
}

} // namespace
