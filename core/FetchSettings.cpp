/*
 * Converts the fetch settings between typed fields and a packed record of fixed size. Three tables
 * pair a byte offset with a member pointer and drive both reading and writing, so the two
 * directions cannot disagree on the layout. FromBytes keeps the raw record beside the decoded
 * fields, and ToBytes overlays the fields on a copy of it. Harmful values are replaced after
 * decoding, from a set that Defaults builds for the same moment.
 */
#include "core/FetchSettings.h"

#include "core/DateTimeHelpers.h"
#include "core/RecordFields.h"

#include <iterator>
#include <utility>

const QString FetchSettings::kFileName = QStringLiteral("comm.ini");

namespace {

using Flag = bool FetchSettings::*;
using Count = std::int32_t FetchSettings::*;
using Time = double FetchSettings::*;

// A flag takes one byte: the one at 10 is followed directly by the double at 11. A new entry must
// not overlap a range in any of the three tables.
const std::pair<qsizetype, Flag> kFlags[] = {
    {0, &FetchSettings::OphVerwachtingen},
    {1, &FetchSettings::OphVerwRegionaal},
    {2, &FetchSettings::OphVerwLuchtdrukkaarten},
    {3, &FetchSettings::OphVerwNeerslagkaarten06},
    {4, &FetchSettings::OphVerwNeerslagkaarten24},
    {5, &FetchSettings::OphVerwTempMinkaarten},
    {6, &FetchSettings::OphVerwTempMaxkaarten},
    {7, &FetchSettings::OphWaargenomenweer},
    {8, &FetchSettings::OphWgwUurlijks},
    {9, &FetchSettings::OphWgwLandelijk},
    {10, &FetchSettings::OphWgwRegionaal},
    {27, &FetchSettings::OphNeerslagbeelden},
    {28, &FetchSettings::OphNeerslagbeeldenNl},
    {29, &FetchSettings::bNlHighres},
    {30, &FetchSettings::OphNeerslagbeeldenDl},
    {31, &FetchSettings::OphNeerslagbeeldenGb},
    {32, &FetchSettings::OphNslVerwachtebeelden},
    {33, &FetchSettings::OphNslWaarnemingen},
    {34, &FetchSettings::OphNslRecent},
    {55, &FetchSettings::OphSatellietbeelden},
    {56, &FetchSettings::OphSatVis},
    {61, &FetchSettings::OphSatIr},
    {66, &FetchSettings::OphEps},
    {67, &FetchSettings::OphAutomatisch},
    {72, &FetchSettings::OphTijdvak},
};

// Each count takes four bytes: 35 to 38, then 39 to 42, after which the double at 43 begins.
const std::pair<qsizetype, Count> kCounts[] = {
    {35, &FetchSettings::OphNslRecentAantal}, {39, &FetchSettings::OphNslTijdvakAantal},
    {51, &FetchSettings::OphNslInterval},     {57, &FetchSettings::OphSatVisAantal},
    {62, &FetchSettings::OphSatIrAantal},     {68, &FetchSettings::OphPerMinuten},
};

// Each time takes eight bytes; the last starts at 81 and ends exactly at kSize, 81 + 8 = 89.
const std::pair<qsizetype, Time> kTimes[] = {
    {11, &FetchSettings::ObsPeriodStart}, {19, &FetchSettings::ObsPeriodEnd},
    {43, &FetchSettings::RadarPeriodEnd}, {73, &FetchSettings::OphTijdvakVan},
    {81, &FetchSettings::OphTijdvakTot},
};

// Runs parallel to kTimes: FromBytes uses one index for both, so entries must be added or moved in
// both together.
const char *const kTimeNames[] = {"ObsPeriodStart", "ObsPeriodEnd", "RadarPeriodEnd",
                                  "OphTijdvakVan", "OphTijdvakTot"};

} // namespace

// The zero-filled record lets ToBytes work on settings that were never read from bytes; positions
// that no field covers are then written as zero.
FetchSettings::FetchSettings() : m_bytes(kSize, '\0') {}

FetchSettings FetchSettings::Defaults(double now)
{
    FetchSettings s;
    for (Flag flag : {&FetchSettings::OphVerwachtingen, &FetchSettings::OphVerwRegionaal,
                      &FetchSettings::OphWaargenomenweer, &FetchSettings::OphWgwUurlijks,
                      &FetchSettings::OphWgwLandelijk, &FetchSettings::OphWgwRegionaal,
                      &FetchSettings::OphNeerslagbeelden, &FetchSettings::OphNeerslagbeeldenNl,
                      &FetchSettings::bNlHighres, &FetchSettings::OphNslVerwachtebeelden,
                      &FetchSettings::OphNslRecent})
        s.*flag = true;
    s.ObsPeriodStart = AddDays(now, -31);
    s.ObsPeriodEnd = now;
    s.OphNslRecentAantal = 6;
    s.OphNslInterval = 15;
    s.OphSatVisAantal = 3;
    s.OphSatIrAantal = 3;
    s.OphPerMinuten = 15;
    s.OphTijdvakVan = now;
    s.OphTijdvakTot = now;
    return s;
}

FetchSettings FetchSettings::FromBytes(QByteArrayView bytes, double now, QStringList *resets)
{
    FetchSettings s;
    s.m_bytes = RecordFields::exactly(bytes, kSize);
    const RecordReader r(s.m_bytes);
    for (const auto &[offset, flag] : kFlags)
        s.*flag = r.boolean(offset);
    for (const auto &[offset, count] : kCounts)
        s.*count = r.i32(offset);
    for (const auto &[offset, time] : kTimes)
        s.*time = r.f64(offset);

    // RadarPeriodEnd is not set by Defaults, so resetting it gives 0.0, while the other times go
    // back to now or to 31 days before it.
    const FetchSettings defaults = Defaults(now);
    // The value is passed as a copy and reported before the member is overwritten, so resets shows
    // the rejected value, for example "OphPerMinuten 0".
    const auto reset = [&](const char *name, auto member, auto value) {
        if (resets)
            resets->append(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(value));
        s.*member = defaults.*member;
    };
    if (s.OphPerMinuten <= 0)
        reset("OphPerMinuten", &FetchSettings::OphPerMinuten, s.OphPerMinuten);
    if (s.OphNslInterval <= 0)
        reset("OphNslInterval", &FetchSettings::OphNslInterval, s.OphNslInterval);
    for (size_t i = 0; i < std::size(kTimes); ++i) {
        const Time time = kTimes[i].second;
        if (!IsValidDateTime(s.*time))
            reset(kTimeNames[i], time, s.*time);
    }
    return s;
}

QByteArray FetchSettings::ToBytes() const
{
    QByteArray bytes = m_bytes;
    RecordFields f(bytes);
    for (const auto &[offset, flag] : kFlags)
        f.boolean(offset, this->*flag);
    RecordWriter &w = f.writer();
    for (const auto &[offset, count] : kCounts)
        w.setI32(offset, this->*count);
    for (const auto &[offset, time] : kTimes)
        w.setF64(offset, this->*time);
    return bytes;
}
