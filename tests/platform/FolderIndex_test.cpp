/*
 * Checks an index of a folder's contents that answers name lookups without regard to case. Each
 * test fills a temporary folder, takes a snapshot with Refresh, changes the folder and compares
 * what Find and StartingWith then say. Find gives a full path, StartingWith bare names.
 */
#include "platform/files/FileHelpers.h"
#include "platform/files/FolderIndex.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testsupport;

TEST(FolderIndex, FindsAsFindEntryDoesWithoutListingAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("Rd1012.IMG"), "x"));
    ASSERT_TRUE(writeFile(dir.filePath("a.txt"), "x"));
    // Two names that differ in case alone need a file system that tells case apart; elsewhere this
    // write would land in a.txt.
    ASSERT_TRUE(writeFile(dir.filePath("A.TXT"), "x"));
    files::FolderIndex index(dir.path());
    index.Refresh();

    EXPECT_EQ(index.Find("rd1012.img"), dir.filePath("Rd1012.IMG"));
    EXPECT_EQ(index.Find("A.TXT"), dir.filePath("A.TXT")); // the exact one first
    EXPECT_EQ(index.Find("a.txt"), dir.filePath("a.txt"));
    // Of names that differ in case alone, the one findEntry prefers.
    EXPECT_EQ(index.Find("a.Txt"), dir.filePath("A.TXT"));
    EXPECT_EQ(files::findEntry(dir.path(), "a.Txt"), dir.filePath("A.TXT"));
    EXPECT_FALSE(index.Find("missing"));
    EXPECT_FALSE(index.Find(""));

    // The owner's own changes are learnt without a listing.
    ASSERT_TRUE(writeFile(dir.filePath("New.gif"), "x"));
    index.Added("New.gif");
    ASSERT_TRUE(QFile::remove(dir.filePath("Rd1012.IMG")));
    index.Removed("Rd1012.IMG");
    // The changes already told must survive a Refresh, neither lost nor doubled.
    index.Refresh();
    EXPECT_EQ(index.Find("NEW.GIF"), dir.filePath("New.gif"));
    EXPECT_FALSE(index.Find("rd1012.img"));
    EXPECT_EQ(index.StartingWith("N"), QStringList{"New.gif"});
}

TEST(FolderIndex, ListsAgainAfterAChangeItWasNotTold)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("old.gif"), "x"));
    files::FolderIndex index(dir.path());
    index.Refresh();
    ASSERT_TRUE(writeFile(dir.filePath(".import-x1Y2z3"), "x"));
    ASSERT_TRUE(QFile::remove(dir.filePath("old.gif")));
    // Find answers from the last Refresh and does not look at the disk, so the removed file is
    // still found.
    EXPECT_TRUE(index.Find("old.gif")); // not yet looked at again

    index.Refresh();
    EXPECT_FALSE(index.Find("old.gif"));
    EXPECT_EQ(index.StartingWith(".import-"), QStringList{".import-x1Y2z3"});
}
