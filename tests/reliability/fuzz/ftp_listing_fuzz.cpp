// The UNIX and DOS listing parsers: a listing is read whole or not at all, no two entries share a
// name in any letter case, and every entry came from a line of the listing.
#include "client/transport/FtpListingParser.h"
#include "platform/text/Cp1252.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QSet>

FUZZ_TARGET(ftp_listing)
{
    const QString text = cp1252::decode(FuzzScratch::bytes(data, size));
    const QString withoutCr = QString(text).remove(QLatin1Char('\r'));
    FtpListingParser parser(QDate(2024, 3, 5));
    const std::optional<FtpFileList> files = parser.ParseDirectoryListing(text);
    if (files) {
        QSet<QString> names;
        for (int i = 0; i < files->count(); ++i) {
            const clsFTPFile &entry = files->at(i);
            FUZZ_CHECK(!names.contains(files->keyAt(i).toLower()));
            names.insert(files->keyAt(i).toLower());
            FUZZ_CHECK(files->find(files->keyAt(i)) == &entry);
            FUZZ_CHECK(withoutCr.contains(entry.DirectoryListItem()));
        }
    }
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        FUZZ_CHECK(FtpListingParser::GetDateStartPosition(line) <= line.size());
        parser.GetDateX(line);
    }
    return 0;
}
