/*
 * Checks a cipher that replaces each text character by the one at (key place - text place) modulo
 * 97 in an ordered alphabet, repeating the key along the text. Since k - (k - t) = t, Encrypt also
 * undoes itself. The tests set an alphabet and key through the helper, or take the installation
 * defaults, and compare with literal results.
 */
#include "client/base/clsEncrypt.h"
#include "tests/client/base/BaseTestSupport.h"

#include <gtest/gtest.h>

using basetest::asciiOrder;

namespace {

clsEncrypt cipher(const QString &alphabet, const QString &key)
{
    clsEncrypt c;
    EXPECT_TRUE(c.SetAlphabet(alphabet));
    c.SetKeyString(key);
    return c;
}

} // namespace

TEST(clsEncrypt, WorkedExampleWithAGivenKeyAndAlphabet)
{
    const clsEncrypt c = cipher(asciiOrder(), "AB");
    // "A"(33) - "C"(35) = -2 -> 95 "ë"; "B"(34) - "a"(65) -> 66 "b"; "A"(33) - "b"(66) -> 64 "`".
    EXPECT_EQ(c.Encrypt("Cab"), QString::fromUtf8("ëb`"));
    EXPECT_EQ(c.Encrypt(QString::fromUtf8("ëb`")), "Cab");
    // The key character at the text character's own place counts, so equal letters differ.
    EXPECT_EQ(c.Encrypt("AxA"), " K ");
}

TEST(clsEncrypt, TheInstallationDefaultsReadStoredPasswordsUnchanged)
{
    EXPECT_TRUE(clsEncrypt::IsValidAlphabet(clsEncrypt::DefaultAlphabet()));
    EXPECT_EQ(clsEncrypt::DefaultKeyString().size(), 25);
    clsEncrypt c;
    c.SetKeyString(clsEncrypt::DefaultKeyString());
    EXPECT_TRUE(c.CanEncrypt(clsEncrypt::DefaultKeyString()));
    // The literal pins the default key and alphabet together. A change to either could still pass
    // the round-trip test below while stored passwords no longer come back.
    EXPECT_EQ(c.Encrypt("Geheim wachtwoord 1!"), QString::fromUtf8("\"]gLWuDI5k%LEcc~Zwë5"));
}

TEST(clsEncrypt, TwiceGivesTheTextBackForEveryCharacter)
{
    clsEncrypt c;
    c.SetKeyString(clsEncrypt::DefaultKeyString());
    const QString all = asciiOrder();
    // Three alphabets in a row make 291 characters, so the key of 25 repeats. The empty text must
    // give an empty result, not a refusal.
    for (const QString &text : {all, QString(all).repeated(3), QString("x"), QString()}) {
        const auto once = c.Encrypt(text);
        ASSERT_TRUE(once);
        EXPECT_EQ(once->size(), text.size());
        EXPECT_EQ(c.Encrypt(*once), text);
    }
    // Without this, an Encrypt that returned its input would pass the loop.
    EXPECT_NE(c.Encrypt(all), all);
}

// The tab still uses up its place in the key: x meets A (33 - 88 + 97 = 42, "J"), y meets the tab
// and drops out, z meets B and w meets A again.
TEST(clsEncrypt, KeyAndTextOutsideTheAlphabet)
{
    // A tab in the key gives nothing for the text characters it meets.
    EXPECT_EQ(cipher(asciiOrder(), "A\tB").Encrypt("xyzw"), "JIK");
    EXPECT_EQ(cipher(asciiOrder(), "").Encrypt("wachtwoord"), "");
    const clsEncrypt c = cipher(asciiOrder(), "AB");
    for (const QString &text :
         {QString::fromUtf8("prijs€"), QString::fromUtf8("café"), QString("tab\there")}) {
        // A text character outside the alphabet refuses the whole text, unlike one in the key.
        EXPECT_FALSE(c.CanEncrypt(text)) << text.toStdString();
        EXPECT_FALSE(c.Encrypt(text)) << text.toStdString();
    }
    EXPECT_TRUE(c.CanEncrypt(QString::fromUtf8("ëï ~")));
}

TEST(clsEncrypt, OnlyTheNinetySevenCharactersEachOnceMakeAnAlphabet)
{
    const QString good = asciiOrder();
    QString duplicate = good;
    duplicate[5] = duplicate[6];
    QString foreign = good;
    foreign[96] = QChar(0xe9);
    for (const QString &bad : {good.left(96), good + "a", duplicate, foreign}) {
        clsEncrypt c;
        EXPECT_FALSE(c.SetAlphabet(bad));
        c.SetKeyString("AB");
        EXPECT_NE(c.Encrypt("Cab"), QString::fromUtf8("ëb`")); // the default order stays
    }
}

// Whatever order came before, the one set last ciphers, and a new cipher starts from the default.
TEST(clsEncrypt, TheAlphabetSetLastIsTheOneUsed)
{
    const QString asciiResult = QString::fromUtf8("ëb`");
    clsEncrypt c;
    c.SetKeyString("AB");
    const auto byDefault = c.Encrypt("Cab");
    ASSERT_NE(byDefault, asciiResult);
    // The same order is set twice running and the default comes back later, so anything kept from
    // an earlier order would show in the result.
    for (const QString &alphabet : {clsEncrypt::DefaultAlphabet(), asciiOrder(), asciiOrder(),
                                    clsEncrypt::DefaultAlphabet(), asciiOrder()}) {
        ASSERT_TRUE(c.SetAlphabet(alphabet));
        EXPECT_EQ(c.Encrypt("Cab"), alphabet == asciiOrder() ? asciiResult : byDefault);
    }
    clsEncrypt fresh;
    fresh.SetKeyString("AB");
    EXPECT_EQ(fresh.Encrypt("Cab"), byDefault);
}
