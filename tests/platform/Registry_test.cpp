#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testsupport;
using Root = Registry::Root;

TEST(Registry, PathComesFromTheEnvironment)
{
    ScopedEnv env("TARVOLA_REGISTRY", "/somewhere/reg.ini");
    EXPECT_EQ(Registry::defaultPath(), "/somewhere/reg.ini");
    EXPECT_EQ(Registry().path(), "/somewhere/reg.ini");
}

TEST(Registry, KeepsTypedValuesPerRootAndKey)
{
    QTemporaryDir dir;
    Registry reg(dir.filePath("sub/registry.ini"));
    const QString key = "SOFTWARE\\Corvell\\Tarvola";

    EXPECT_FALSE(reg.keyExists(Root::LocalMachine, key));
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, key, "ReadWrite", "/data/tarvola"));
    ASSERT_TRUE(reg.writeDword(Root::LocalMachine, key, "Count", 10));
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, key, "Tricky", "dword:1"));
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, "Software\\App Paths\\KDXClient.exe", "",
                                "/opt/kdx/kdxclient"));

    Registry again(dir.filePath("sub/registry.ini"));
    EXPECT_TRUE(again.keyExists(Root::LocalMachine, "software/corvell/tarvola"));
    EXPECT_FALSE(again.keyExists(Root::CurrentUser, key));
    EXPECT_EQ(again.readString(Root::LocalMachine, key, "readwrite"), "/data/tarvola");
    EXPECT_EQ(again.readDword(Root::LocalMachine, key, "Count"), 10u);
    EXPECT_EQ(again.readString(Root::LocalMachine, key, "Count"), "10");
    EXPECT_EQ(again.readString(Root::LocalMachine, key, "Tricky"), "dword:1");
    EXPECT_FALSE(again.readDword(Root::LocalMachine, key, "Tricky"));
    EXPECT_EQ(again.readString(Root::LocalMachine, "Software\\App Paths\\KDXClient.exe", ""),
              "/opt/kdx/kdxclient");
    EXPECT_FALSE(again.readString(Root::LocalMachine, key, "NetFileDir"));

    ASSERT_TRUE(again.deleteValue(Root::LocalMachine, key, "Count"));
    EXPECT_FALSE(reg.readDword(Root::LocalMachine, key, "Count"));
    EXPECT_EQ(reg.valueNames(Root::LocalMachine, key), QStringList({"ReadWrite", "Tricky"}));

    ASSERT_TRUE(reg.createKey(Root::CurrentUser, "Software\\Empty"));
    EXPECT_TRUE(reg.keyExists(Root::CurrentUser, "Software\\Empty"));
}
