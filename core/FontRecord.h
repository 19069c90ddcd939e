#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFont>
#include <QString>

#include <cstdint>

// A presentation font as the presentation sets store it (56 bytes). It keeps what a QFont does
// not (character set, pitch, the pixel height beside the point size, the colour), so a font that
// goes out to a QFont and comes back unchanged leaves its record byte for byte as it was.
class FontRecord
{
public:
    static constexpr qsizetype kSize = 56;
    static constexpr std::int32_t DefaultCharset = 1;
    static constexpr std::int32_t PitchDefault = 0;
    static constexpr std::int32_t PitchVariable = 1;
    static constexpr std::int32_t PitchFixed = 2;
    // The class library's window-text colour.
    static constexpr std::uint32_t WindowTextColor = 0x80000008;
    // The screen resolution the stored heights assume.
    static constexpr int kPixelsPerInch = 96;

    // A zero-filled record.
    FontRecord();
    // The class library's default font: "MS Sans Serif", 8 points (11 pixels), window text.
    static FontRecord Default();
    static FontRecord FromBytes(QByteArrayView bytes);
    QByteArray ToBytes() const;

    std::int32_t Charset = 0;
    std::uint32_t Color = 0;
    // Negative: the character height in pixels.
    std::int32_t Height = 0;
    std::int32_t Pitch = 0;
    // Points.
    std::int32_t Size = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QString Name;

private:
    QByteArray m_bytes;
};

QFont FontFromRecord(const FontRecord &record);
// Takes over what the font says and the record says otherwise; the character set and the
// colour stay, and a size that did not change keeps both of its stored forms.
void FontToRecord(const QFont &font, FontRecord *record);
