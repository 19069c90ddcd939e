// The FTP reply assembler with the PWD and PASV readers: however the bytes arrive, each reply is
// taken once and whole, nothing grows past its bound, and a folder or port is only what the
// reply plainly says.
#include "client/transport/FtpReplyReader.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

FUZZ_TARGET(ftp_reply)
{
    const FuzzScratch::Arrivals arrivals = FuzzScratch::arrivals(data, size);
    const qsizetype piece = arrivals.pieceSize;
    QByteArray buffer;
    qsizetype taken = 0;
    for (const QByteArray &arrived : arrivals.pieces) {
        buffer += arrived;
        for (int guard = 0; guard < 100000; ++guard) {
            FtpErrorInfo fault;
            const QByteArray before = buffer;
            const std::optional<FtpReplyReader::Reply> reply = FtpReplyReader::Take(buffer, fault);
            if (fault.number != 0) {
                FUZZ_CHECK(!reply && buffer == before);
                return 0;
            }
            if (!reply) {
                FUZZ_CHECK(buffer == before);
                FUZZ_CHECK(buffer.size() <= FtpReplyReader::kMaxReply + piece);
                break;
            }
            // The reply is what left the buffer, less its last line end.
            const qsizetype used = before.size() - buffer.size();
            FUZZ_CHECK(used > 0 &&
                       used <= FtpReplyReader::kMaxReply + 2 + FtpReplyReader::kMaxReplyLine);
            FUZZ_CHECK(before.mid(used - 2, 2) == "\r\n");
            FUZZ_CHECK(reply->text.size() == used - 2);
            FUZZ_CHECK(reply->code >= 0 && reply->code <= 999);
            taken += used;
            if (const std::optional<QString> folder = FtpReplyReader::QuotedFolder(reply->text)) {
                FUZZ_CHECK(!folder->contains(QLatin1Char('"')));
                FUZZ_CHECK(!folder->contains(QLatin1Char('\\')));
            }
            if (const std::optional<int> port = FtpReplyReader::PassivePort(reply->text))
                FUZZ_CHECK(*port > 0 && *port <= 65535);
        }
    }
    FUZZ_CHECK(taken + buffer.size() == arrivals.stream.size());
    return 0;
}
