// The SMTP reply reader: however the bytes arrive, every byte ends up in exactly one reply, and a
// reply is only as long as its bound allows.
#include "client/transport/SmtpReplyReader.h"
#include "tests/reliability/fuzz/FuzzScratch.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

FUZZ_TARGET(smtp_reply)
{
    const FuzzScratch::Arrivals arrivals = FuzzScratch::arrivals(data, size);
    const qsizetype piece = arrivals.pieceSize;
    QByteArray buffer;
    QByteArray replies;
    for (const QByteArray &arrived : arrivals.pieces) {
        buffer += arrived;
        for (int guard = 0; guard < 100000; ++guard) {
            const std::optional<QByteArray> reply = SmtpReplyReader::Take(buffer);
            if (!reply)
                break;
            FUZZ_CHECK(!reply->isEmpty());
            FUZZ_CHECK(reply->size() <= SmtpReplyReader::kMaxReply + piece + 1);
            SmtpReplyReader::Read(*reply);
            replies += *reply;
        }
        FUZZ_CHECK(buffer.size() <= SmtpReplyReader::kMaxReply + piece);
    }
    FUZZ_CHECK(replies + buffer == arrivals.stream);
    return 0;
}
