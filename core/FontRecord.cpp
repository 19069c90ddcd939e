/*
 * Moves a font between its stored bytes, the fields of a FontRecord and a QFont. FromBytes keeps
 * the source bytes beside the decoded fields, and ToBytes writes the fields over a copy of them.
 * FontFromRecord builds a QFont, and FontToRecord merges one back into an existing record,
 * touching size and pitch only where the two disagree.
 */
#include "core/FontRecord.h"

#include "core/RecordFields.h"

#include <cmath>
#include <cstdlib>

namespace {

namespace at {
enum : qsizetype {
    Charset = 0,
    Color = 4,
    Height = 8,
    Pitch = 12,
    Size = 16,
    Bold = 20,
    Italic = 21,
    Underline = 22,
    StrikeOut = 23,
    Name = 24,
    NameLength = 32,
};
} // namespace at

using Flag = bool FontRecord::*;
// Reading and writing both walk this table, so a flag cannot end up at one offset in FromBytes and
// another in ToBytes.
const std::pair<qsizetype, Flag> kFlags[] = {
    {at::Bold, &FontRecord::Bold},
    {at::Italic, &FontRecord::Italic},
    {at::Underline, &FontRecord::Underline},
    {at::StrikeOut, &FontRecord::StrikeOut},
};

std::int32_t pixelsOfPoints(std::int32_t points)
{
    return static_cast<std::int32_t>(std::lround(points * FontRecord::kPixelsPerInch / 72.0));
}

std::int32_t pointsOfPixels(std::int32_t pixels)
{
    return static_cast<std::int32_t>(std::lround(pixels * 72.0 / FontRecord::kPixelsPerInch));
}

} // namespace

FontRecord::FontRecord() : m_bytes(kSize, '\0') {}

FontRecord FontRecord::Default()
{
    FontRecord f;
    f.Charset = DefaultCharset;
    f.Color = WindowTextColor;
    f.Size = 8;
    // Needs Size to be set already: 8 * 96 / 72 is 10.67, which rounds to 11 and is stored as -11.
    f.Height = -pixelsOfPoints(f.Size);
    f.Pitch = PitchDefault;
    f.Name = QStringLiteral("MS Sans Serif");
    return f;
}

FontRecord FontRecord::FromBytes(QByteArrayView bytes)
{
    FontRecord f;
    f.m_bytes = RecordFields::exactly(bytes, kSize);
    const RecordReader r(f.m_bytes);
    f.Charset = r.i32(at::Charset);
    f.Color = r.u32(at::Color);
    f.Height = r.i32(at::Height);
    f.Pitch = r.i32(at::Pitch);
    f.Size = r.i32(at::Size);
    for (const auto &[offset, flag] : kFlags)
        f.*flag = r.boolean(offset);
    f.Name = r.text(at::Name, at::NameLength);
    return f;
}

QByteArray FontRecord::ToBytes() const
{
    QByteArray bytes = m_bytes;
    RecordFields f(bytes);
    RecordWriter &w = f.writer();
    w.setI32(at::Charset, Charset);
    w.setU32(at::Color, Color);
    w.setI32(at::Height, Height);
    w.setI32(at::Pitch, Pitch);
    w.setI32(at::Size, Size);
    for (const auto &[offset, flag] : kFlags)
        f.boolean(offset, this->*flag);
    f.text(at::Name, at::NameLength, Name);
    return bytes;
}

QFont FontFromRecord(const FontRecord &record)
{
    QFont font(record.Name);
    // The point size wins when both are there. Height only serves a record without one, and loses
    // its sign because QFont wants a positive pixel size.
    if (record.Size > 0)
        font.setPointSize(record.Size);
    else if (record.Height != 0)
        font.setPixelSize(std::abs(record.Height));
    font.setBold(record.Bold);
    font.setItalic(record.Italic);
    font.setUnderline(record.Underline);
    font.setStrikeOut(record.StrikeOut);
    if (record.Pitch == FontRecord::PitchFixed) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::TypeWriter);
    }
    return font;
}

void FontToRecord(const QFont &font, FontRecord *record)
{
    if (!record)
        return;
    if (font.family() != record->Name)
        record->Name = font.family();
    // QFont reports -1 for the form its size was not set in, so this tells points from pixels. An
    // equal size leaves Height alone, even one that rounding would not reproduce; going from 8 to
    // 12 points makes it -16.
    if (font.pointSize() > 0) {
        if (font.pointSize() != record->Size) {
            record->Size = font.pointSize();
            record->Height = -pixelsOfPoints(record->Size);
        }
    } else if (font.pixelSize() > 0 && font.pixelSize() != std::abs(record->Height)) {
        record->Height = -font.pixelSize();
        // 20 pixels give 20 * 72 / 96 = 15 points.
        record->Size = pointsOfPixels(font.pixelSize());
    }
    record->Bold = font.bold();
    record->Italic = font.italic();
    record->Underline = font.underline();
    record->StrikeOut = font.strikeOut();
    // Only a change to or from fixed is taken over, so PitchVariable survives a font that is not
    // fixed.
    if (font.fixedPitch() && record->Pitch != FontRecord::PitchFixed)
        record->Pitch = FontRecord::PitchFixed;
    else if (!font.fixedPitch() && record->Pitch == FontRecord::PitchFixed)
        record->Pitch = FontRecord::PitchDefault;
}
