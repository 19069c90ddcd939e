#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

// Decodes a JPEG file at full scale, in colour, with the exact integer DCT, into a 32-bit
// RGB image. A bad file is an error, never the end of the process.
class JpegDecoder
{
public:
    enum class Error {
        None,
        CannotRead,     // the file could not be opened or read
        CannotDecode,   // not a JPEG, corrupt or cut short
        Empty,          // no bytes, or a picture of no pixels
        CannotAllocate, // too large, or memory ran out
    };

    struct Result
    {
        QImage image; // Format_RGB32; null unless ok()
        Error error = Error::None;
        QString message; // what went wrong, for a log
        bool ok() const { return error == Error::None; }
    };

    // Pictures wider or higher than this are refused before any pixel is decoded.
    static constexpr int kMaxSide = 16384;
    // The most the decoder may use beside the image (progressive pictures keep all their
    // coefficients in memory).
    static constexpr long kMaxWorkingMemory = 1L << 30;

    static Result DecodeFile(const QString &path);
    static Result Decode(QByteArrayView bytes);
};
