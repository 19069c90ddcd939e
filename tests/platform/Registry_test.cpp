/*
 * Exercises a registry kept in an ini file, with each test writing to a file in its own temporary
 * folder. Values are stored under a root, a key and a name, and read back through the same object
 * or a second one on the same path. Changes go through the file, so each object has to see what
 * the other did.
 */
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testsupport;
using Root = Registry::Root;

TEST(Registry, PathComesFromTheEnvironment)
{
    // Holds the variable for this test only, and both the static path and a default-made registry
    // must follow it.
    ScopedEnv env("TARVOLA_REGISTRY", "/somewhere/reg.ini");
    EXPECT_EQ(Registry::defaultPath(), "/somewhere/reg.ini");
    EXPECT_EQ(Registry().path(), "/somewhere/reg.ini");
}

TEST(Registry, KeepsTypedValuesPerRootAndKey)
{
    QTemporaryDir dir;
    // The folder "sub" doesn't exist yet, so the first write has to create it.
    Registry reg(dir.filePath("sub/registry.ini"));
    const QString key = "SOFTWARE\\Corvell\\Tarvola";

    EXPECT_FALSE(reg.keyExists(Root::LocalMachine, key));
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, key, "ReadWrite", "/data/tarvola"));
    ASSERT_TRUE(reg.writeDword(Root::LocalMachine, key, "Count", 10));
    // A string that looks like a stored number. It must come back as text and not be readable as a
    // number.
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, key, "Tricky", "dword:1"));
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, "Software\\App Paths\\KDXClient.exe", "",
                                "/opt/kdx/kdxclient"));

    Registry again(dir.filePath("sub/registry.ini"));
    // Lookup ignores case and takes either kind of slash, while the same key under another root
    // stays absent.
    EXPECT_TRUE(again.keyExists(Root::LocalMachine, "software/corvell/tarvola"));
    EXPECT_FALSE(again.keyExists(Root::CurrentUser, key));
    EXPECT_EQ(again.readString(Root::LocalMachine, key, "readwrite"), "/data/tarvola");
    EXPECT_EQ(again.readDword(Root::LocalMachine, key, "Count"), 10u);
    // A number can also be read as a string, in decimal.
    EXPECT_EQ(again.readString(Root::LocalMachine, key, "Count"), "10");
    EXPECT_EQ(again.readString(Root::LocalMachine, key, "Tricky"), "dword:1");
    EXPECT_FALSE(again.readDword(Root::LocalMachine, key, "Tricky"));
    EXPECT_EQ(again.readString(Root::LocalMachine, "Software\\App Paths\\KDXClient.exe", ""),
              "/opt/kdx/kdxclient");
    // A missing value gives no value at all, which a caller can tell from an empty string.
    EXPECT_FALSE(again.readString(Root::LocalMachine, key, "NetFileDir"));

    ASSERT_TRUE(again.deleteValue(Root::LocalMachine, key, "Count"));
    // The first object was opened before the deletion and must notice it, so it can't answer from
    // what it read earlier.
    EXPECT_FALSE(reg.readDword(Root::LocalMachine, key, "Count"));
    EXPECT_EQ(reg.valueNames(Root::LocalMachine, key), QStringList({"ReadWrite", "Tricky"}));

    // A key can exist without holding any value.
    ASSERT_TRUE(reg.createKey(Root::CurrentUser, "Software\\Empty"));
    EXPECT_TRUE(reg.keyExists(Root::CurrentUser, "Software\\Empty"));
}

// Several values of a key at once read as they do one by one: tags resolved, names and keys
// that are not there absent.
TEST(Registry, ReadsSeveralValuesOfAKeyAtOnce)
{
    QTemporaryDir dir;
    Registry reg(dir.filePath("registry.ini"));
    const QString key = "Software\\Corvell\\KDXClient";
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, key, "Url", "a.example"));
    ASSERT_TRUE(reg.writeDword(Root::LocalMachine, key, "Count", 10));
    // Text that looks like a type tag, which must come back whole.
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, key, "Tricky", "sz:x"));
    ASSERT_TRUE(reg.writeString(Root::LocalMachine, key, "", "default"));
    using Values = std::vector<std::optional<QString>>;
    // The answer has one entry for each name asked, in the order asked, and a missing name keeps
    // its place as nullopt. The slash at the end of the key makes no difference.
    EXPECT_EQ(reg.readStrings(Root::LocalMachine, "software/corvell/kdxclient/",
                              {"URL", "Count", "Tricky", "", "Missing"}),
              (Values{"a.example", "10", "sz:x", "default", std::nullopt}));
    EXPECT_EQ(reg.readStrings(Root::CurrentUser, key, {"Url"}), Values{std::nullopt});
    // A registry file that was never written reads as one without keys and is no error.
    EXPECT_EQ(Registry(dir.filePath("none.ini")).readStrings(Root::LocalMachine, key, {"Url"}),
              Values{std::nullopt});
}

TEST(Registry, ListsAndDeletesSubkeysUnderEveryRoot)
{
    QTemporaryDir dir;
    Registry reg(dir.filePath("registry.ini"));
    const QString accounts = "Software\\Mail\\Accounts";
    ASSERT_TRUE(reg.writeString(Root::CurrentUser, accounts + "\\00000001", "Server", "a"));
    // Creates 00000002 only as the parent of Deeper, with no value of its own.
    ASSERT_TRUE(reg.writeString(Root::CurrentUser, accounts + "\\00000002\\Deeper", "x", "b"));
    ASSERT_TRUE(reg.writeString(Root::CurrentUser, accounts + "\\00000001\\Sub", "y", "c"));
    ASSERT_TRUE(reg.writeString(Root::ClassesRoot, ".zip", "Content Type", "application/zip"));

    // Lists direct children only, each once, though 00000001 holds a value and also has a key
    // below it.
    EXPECT_EQ(reg.subKeyNames(Root::CurrentUser, accounts), QStringList({"00000001", "00000002"}));
    EXPECT_EQ(reg.subKeyNames(Root::CurrentUser, "software/mail"), QStringList({"Accounts"}));
    EXPECT_TRUE(reg.subKeyNames(Root::LocalMachine, accounts).isEmpty());
    // A key that only holds keys below it exists, as it does in the registry.
    EXPECT_TRUE(reg.keyExists(Root::CurrentUser, accounts + "\\00000002"));
    // This name is the beginning of 00000001 and 00000002, so a match on the start of the text
    // alone would wrongly find it.
    EXPECT_FALSE(reg.keyExists(Root::CurrentUser, accounts + "\\0000000"));
    EXPECT_EQ(reg.readString(Root::ClassesRoot, ".ZIP", "content type"), "application/zip");
    // Each root is separate: the value lies under ClassesRoot and isn't found under LocalMachine.
    EXPECT_FALSE(reg.readString(Root::LocalMachine, ".zip", "Content Type"));
    EXPECT_EQ(Registry::rootName(Root::DynData), "HKEY_DYN_DATA");

    EXPECT_FALSE(reg.deleteKey(Root::CurrentUser, accounts + "\\00000001")); // has a subkey
    EXPECT_FALSE(reg.deleteKey(Root::CurrentUser, accounts + "\\00000003")); // missing
    // Keys must be deleted from the bottom up; with Sub gone, the delete that was refused above
    // succeeds.
    ASSERT_TRUE(reg.deleteKey(Root::CurrentUser, accounts + "\\00000001\\Sub"));
    ASSERT_TRUE(reg.deleteKey(Root::CurrentUser, accounts + "\\00000001"));
    EXPECT_EQ(reg.subKeyNames(Root::CurrentUser, accounts), QStringList({"00000002"}));
    // The values of a key go with it, and its neighbour 00000002 stays.
    EXPECT_FALSE(reg.readString(Root::CurrentUser, accounts + "\\00000001", "Server"));
}
