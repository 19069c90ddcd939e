// Satellite pictures and weather charts, decoded: a picture or an error, and the same answer
// every time.
#include "platform/jpeg/JpegDecoder.h"
#include "tests/reliability/fuzz/FuzzTarget.h"

#include <QByteArrayView>

FUZZ_TARGET(jpeg_picture)
{
    // A view of the caller's bytes, not a copy, so both decodings read the same memory.
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const JpegDecoder::Result first = JpegDecoder::Decode(bytes);
    if (first.ok()) {
        FUZZ_CHECK(!first.image.isNull());
        FUZZ_CHECK(first.image.format() == QImage::Format_RGB32);
        FUZZ_CHECK(first.image.width() <= JpegDecoder::kMaxSide);
        FUZZ_CHECK(first.image.height() <= JpegDecoder::kMaxSide);
        FUZZ_CHECK(qAlpha(first.image.pixel(first.image.width() - 1, first.image.height() - 1)) ==
                   255);
    } else {
        // A failed decoding must hand back no partial picture, and must say why.
        FUZZ_CHECK(first.image.isNull());
        FUZZ_CHECK(!first.message.isEmpty());
    }
    // A full second decoding, so that anything the first one left behind would show as another
    // error or picture. After a failure both images are null and compare equal.
    const JpegDecoder::Result second = JpegDecoder::Decode(bytes);
    FUZZ_CHECK(second.error == first.error);
    FUZZ_CHECK(second.image == first.image);
    return 0;
}
