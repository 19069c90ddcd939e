/*
 * Exercises the shared database module against a temporary folder: first with no folder at all,
 * then through one run of creating, filling, flushing, closing and reopening its single table.
 */
#include "core/TNbDbShareMod.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(NbDbShareMod, WithoutAFolderItStaysDisconnected)
{
    TNbDbShareMod share(QString(), "/tmp", "NimbdShare");
    EXPECT_FALSE(share.DbShare.isConnected());
    EXPECT_EQ(share.DbShare.name(), "NimbdShare");
    EXPECT_FALSE(share.OpenOrCreateTable(share.TableEpsInfo, true));
    EXPECT_FALSE(share.TableEpsInfo.isOpen());
}

TEST(NbDbShareMod, EpsInfoLivesInTheCommonFolderKeyedByIdAndType)
{
    QTemporaryDir dir;
    const QString common = dir.filePath("common");
    ASSERT_TRUE(QDir().mkpath(common));
    TNbDbShareMod share(common, dir.path(), "NimbdShare");
    ASSERT_TRUE(share.DbShare.isConnected());
    // False here means that the table was missing and has just been made, not that opening failed;
    // the next check shows it open.
    EXPECT_FALSE(share.OpenOrCreateTable(share.TableEpsInfo, true));
    ASSERT_TRUE(share.TableEpsInfo.isOpen());
    EXPECT_EQ(db::Database::tablesIn(common), QStringList{"EpsInfo"});

    db::Query insert(share.DbShare);
    insert.setSql("insert into EpsInfo values(:id,:type,:name);");
    insert.setParam("id", 1);
    insert.setParam("type", 2);
    insert.setParam("name", "De Bilt");
    EXPECT_TRUE(insert.exec().ok());
    EXPECT_FALSE(insert.exec().ok()); // the same id and type again
    insert.setParam("type", 3);
    insert.setParam("name", QString(31, 'n'));
    EXPECT_FALSE(insert.exec().ok()); // name longer than 30
    EXPECT_TRUE(share.FlushTable(&share.TableEpsInfo).ok());
    // Closing first makes the reopen go back to the folder. It now returns true because the table
    // exists, and the count of 1 shows that neither refused insert left a row.
    share.CloseAllTables();
    EXPECT_TRUE(share.OpenOrCreateTable(share.TableEpsInfo, true));
    EXPECT_EQ(share.TableEpsInfo.recordCount(), 1);

    EXPECT_FALSE(share.OpenDatabase(dir.filePath("missing")));
    EXPECT_TRUE(share.OpenDatabase(common));
}
