/*
 * Decodes a JPEG file into a bitmap held in memory, reports failures to the user, and draws the
 * bitmap stretched over a rectangle.
 */
#include "core/TJpgImage.h"

#include "core/Errorhandling.h"
#include "platform/jpeg/JpegDecoder.h"

#include <QPainter>

const QString TJpgImage::kReadError = QStringLiteral("Algemene leesfout  ");
const QString TJpgImage::kAllocateError = QStringLiteral("Kan buffer niet allocceren  ");

bool TJpgImage::Load(const QString &path)
{
    // Cleared before decoding, so a failed load leaves no earlier picture behind for Draw to show.
    m_bitmap = QImage();
    JpegDecoder::Result decoded = JpegDecoder::DecodeFile(path);
    switch (decoded.error) {
    case JpegDecoder::Error::None:
        m_bitmap = std::move(decoded.image);
        return true;
    case JpegDecoder::Error::Empty:
    case JpegDecoder::Error::CannotAllocate:
        ShowLastError(kAllocateError, path);
        return false;
    case JpegDecoder::Error::CannotRead:
    case JpegDecoder::Error::CannotDecode:
        break;
    }
    ShowLastError(kReadError, path);
    return false;
}

void TJpgImage::Draw(QPainter &canvas, const QRect &rect) const
{
    if (m_bitmap.isNull())
        return;
    // Saving and restoring keeps the smoothing hint from affecting what the caller draws next.
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    canvas.drawImage(rect, m_bitmap);
    canvas.restore();
}
