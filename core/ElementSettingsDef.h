#pragma once

#include "platform/record/RecordCodec.h"

#include <array>
#include <cstdint>

// One element rule of a table presentation: one or two conditions on a row's values and the
// style given to the cell when they hold. 52 bytes, the same in "presset.ini" and in "*.rul"
// files; the reserved bytes travel with the rule unchanged.
struct ElementSettingsDef
{
    static constexpr qsizetype kSize = 52;

    std::int32_t Rule1ElementSource = 0;
    // 1 ">", 2 ">=", 3 "<", 4 "<=", 5 "="; any other code never holds.
    std::int8_t Rule1Function = 0;
    // 1: compare with Rule1ValueDest; 0: with the element Rule1ElementDest.
    std::uint8_t Rule1IsValue = 0;
    std::array<std::uint8_t, 2> Reserved6{};
    float Rule1ValueDest = 0;
    std::int32_t Rule1ElementDest = 0;
    std::int32_t Rule2ElementSource = 0;
    std::int8_t Rule2Function = 0;
    std::uint8_t Rule2IsValue = 0;
    std::array<std::uint8_t, 2> Reserved22{};
    float Rule2ValueDest = 0;
    std::int32_t Rule2ElementDest = 0;
    std::uint8_t CombinedRule = 0;
    std::uint8_t FontColorOn = 0;
    std::array<std::uint8_t, 2> Reserved34{};
    std::uint32_t FontColor = 0;
    std::uint8_t BackColorOn = 0;
    std::array<std::uint8_t, 3> Reserved41{};
    std::uint32_t BackColor = 0;
    std::uint8_t Bold = 0;
    std::uint8_t Italic = 0;
    std::uint8_t Underline = 0;
    std::uint8_t Reserved51 = 0;

    // bytes holds at least kSize bytes; missing ones read as zero.
    static ElementSettingsDef FromBytes(QByteArrayView bytes)
    {
        const RecordReader r(bytes);
        ElementSettingsDef d;
        d.Rule1ElementSource = r.i32(0);
        d.Rule1Function = r.i8(4);
        d.Rule1IsValue = r.u8(5);
        d.Reserved6 = {r.u8(6), r.u8(7)};
        d.Rule1ValueDest = r.f32(8);
        d.Rule1ElementDest = r.i32(12);
        d.Rule2ElementSource = r.i32(16);
        d.Rule2Function = r.i8(20);
        d.Rule2IsValue = r.u8(21);
        d.Reserved22 = {r.u8(22), r.u8(23)};
        d.Rule2ValueDest = r.f32(24);
        d.Rule2ElementDest = r.i32(28);
        d.CombinedRule = r.u8(32);
        d.FontColorOn = r.u8(33);
        d.Reserved34 = {r.u8(34), r.u8(35)};
        d.FontColor = r.u32(36);
        d.BackColorOn = r.u8(40);
        d.Reserved41 = {r.u8(41), r.u8(42), r.u8(43)};
        d.BackColor = r.u32(44);
        d.Bold = r.u8(48);
        d.Italic = r.u8(49);
        d.Underline = r.u8(50);
        d.Reserved51 = r.u8(51);
        return d;
    }

    QByteArray ToBytes() const
    {
        QByteArray bytes(kSize, '\0');
        RecordWriter w(bytes);
        w.setI32(0, Rule1ElementSource);
        w.setI8(4, Rule1Function);
        w.setU8(5, Rule1IsValue);
        w.setU8(6, Reserved6[0]);
        w.setU8(7, Reserved6[1]);
        w.setF32(8, Rule1ValueDest);
        w.setI32(12, Rule1ElementDest);
        w.setI32(16, Rule2ElementSource);
        w.setI8(20, Rule2Function);
        w.setU8(21, Rule2IsValue);
        w.setU8(22, Reserved22[0]);
        w.setU8(23, Reserved22[1]);
        w.setF32(24, Rule2ValueDest);
        w.setI32(28, Rule2ElementDest);
        w.setU8(32, CombinedRule);
        w.setU8(33, FontColorOn);
        w.setU8(34, Reserved34[0]);
        w.setU8(35, Reserved34[1]);
        w.setU32(36, FontColor);
        w.setU8(40, BackColorOn);
        for (size_t i = 0; i < Reserved41.size(); ++i)
            w.setU8(41 + static_cast<qsizetype>(i), Reserved41[i]);
        w.setU32(44, BackColor);
        w.setU8(48, Bold);
        w.setU8(49, Italic);
        w.setU8(50, Underline);
        w.setU8(51, Reserved51);
        return bytes;
    }
};
