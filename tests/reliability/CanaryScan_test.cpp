/*
 * Tests the two halves of the canary check: the scan that recognises a marker in its encoded
 * forms, and the keeping of deleted files that hold one. The scan cases feed made-up content to a
 * CanaryScan and look at the first hit. The keeper test deletes files in several ways and then
 * looks in the folder "kept" beside the temporary folder, where it also clears away its own files.
 */
#include "tests/support/ArtifactKeeper.h"
#include "tests/support/Canary.h"
#include "tests/support/CanaryScan.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Has to stay above scanCases, which is built from it: within a file such objects are initialised
// from top to bottom.
const QByteArray kMarker = canary::kFtpPassword;

struct ScanCase
{
    const char *name;
    QByteArray bytes;
    const char *form; // the form found, "" for none
};

QByteArray utf16(const QByteArray &text)
{
    const QString wide = QString::fromLatin1(text);
    return QByteArray(reinterpret_cast<const char *>(wide.utf16()), wide.size() * 2);
}

// The marker after `lead` other bytes, encoded with what follows, as a log line would hold it.
QByteArray base64After(int lead, QByteArray::Base64Options options = QByteArray::Base64Encoding)
{
    return "AUTH " + (QByteArray(lead, 'u') + kMarker + "\r\n").toBase64(options) + "\r\n";
}

// Leads of 0, 1 and 2 bytes put the marker at each place it can have in a base64 block of three.
// The last case relies on the marker holding a small q: without one the replacement would change
// nothing and the marker would be found.
const ScanCase scanCases[] = {
    {"clear_in_a_settings_line", "[Server]\r\nPassword=" + kMarker + "\r\n", "clear"},
    {"clear_as_the_last_bytes", "Password=" + kMarker, "clear"},
    {"utf16", "\xff\xfe" + utf16("pw=" + kMarker), "UTF-16"},
    {"base64_aligned", base64After(0), "base64"},
    {"base64_one_byte_in", base64After(1), "base64"},
    {"base64_two_bytes_in", base64After(2), "base64"},
    {"base64_url_alphabet", base64After(1, QByteArray::Base64UrlEncoding), "base64"},
    {"url_encoded", "ftp://boer:" + QUrl::toPercentEncoding(QString::fromLatin1(kMarker)) + "@h/",
     "URL-encoded"},
    {"enciphered_or_absent", "Password=K=-:U=]YWCSOESGK6\r\nPASS ******\r\n", ""},
    {"one_character_off", "Password=" + QByteArray(kMarker).replace('q', 'Q') + "\r\n", ""},
};

class CanaryScanCases : public testing::TestWithParam<ScanCase>
{
};

} // namespace

TEST_P(CanaryScanCases, FindsTheMarkerInEveryFormItMayLeak)
{
    const ScanCase &c = GetParam();
    // The second marker is there so that the test also sees whether a hit names the right one.
    const CanaryScan scan({kMarker, canary::kUserPassword});
    const std::vector<CanaryScan::Hit> hits = scan.scan(c.bytes);
    if (!*c.form) {
        // The message is evaluated only when the expectation fails, and then there is a first hit
        // to name.
        EXPECT_TRUE(hits.empty()) << hits.front().form.toStdString();
        return;
    }
    ASSERT_FALSE(hits.empty()) << c.bytes.toStdString();
    EXPECT_EQ(hits.front().marker, kMarker);
    // Compares only the start, so "base64" also accepts "base64url". The scan uses that name only
    // for patterns that differ between the two alphabets.
    EXPECT_TRUE(hits.front().form.startsWith(QString::fromLatin1(c.form)))
        << hits.front().form.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Forms, CanaryScanCases, testing::ValuesIn(scanCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A deleted file that holds a marker stays readable for the check, whichever call deletes it;
// one without a marker, or a stand-in peer's record, is let go.
TEST(ArtifactKeeper, KeepsTheDeletedFilesThatHoldAMarker)
{
    const QString kept = QDir::tempPath() + QStringLiteral("/../kept");
    if (!QFileInfo(kept).isDir())
        GTEST_SKIP() << "this run keeps nothing (TARVOLA_TEST_ARTIFACTS is empty)";
    const QString folder = QDir::tempPath() + QStringLiteral("/keeper-test");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder may also hold files of other test processes; the process number at the start of
    // the content tells this test's own files apart.
    const QByteArray tag = "kept by " + QByteArray::number(::getpid());
    // Each way gets a file with a marker and one without. Those named "folder" are not deleted in
    // the loop but go with the whole folder below.
    for (const char *way : {"qfile", "filesystem", "folder"}) {
        for (const bool marked : {true, false}) {
            const QString path = folder + "/" + way + (marked ? ".txt" : "-clean.txt");
            ASSERT_TRUE(testsupport::writeFile(
                path, tag + " " + way + (marked ? QByteArray(" ") + canary::kSecret : " clean")));
            if (std::string(way) == "qfile") {
                ASSERT_TRUE(QFile::remove(path));
            } else if (std::string(way) == "filesystem") {
                ASSERT_TRUE(std::filesystem::remove(QFile::encodeName(path).toStdString()));
            }
        }
    }
    // Holds a marker too, but its suffix marks it as a peer's record; if it were kept, "peer"
    // would turn up in the list.
    ASSERT_TRUE(testsupport::writeFile(folder + "/peer" + canary::kPeerRecordSuffix,
                                       tag + " peer " + canary::kSecret));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QStringList found;
    for (const QFileInfo &entry : QDir(kept).entryInfoList(QDir::Files)) {
        const QByteArray bytes = testsupport::readFile(entry.filePath());
        if (!bytes.startsWith(tag))
            continue;
        // Skips the tag and the space after it and takes the next word, the way of deleting: "kept
        // by 12 qfile ..." gives "qfile". A clean file that was kept would give its way a second
        // time and fail the comparison.
        found << QString::fromLatin1(bytes.mid(tag.size() + 1).split(' ').value(0));
        // What this test kept on purpose must not fail the check after the run.
        QFile::remove(entry.filePath());
    }
    // The folder is listed by file name, not by these words, so they are sorted to match the
    // expected list.
    found.sort();
    EXPECT_EQ(found, QStringList({"filesystem", "folder", "qfile"}));
}
