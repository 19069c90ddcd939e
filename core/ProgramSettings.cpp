/*
 * Converts the general settings between public members and a fixed-offset record, and turns unit
 * numbers into display texts. FromBytes keeps the complete record in m_bytes and decodes the
 * members from it; ToBytes lays the members over a copy of m_bytes, which is how bytes without a
 * member get through. Changing a member leaves m_bytes as it was, so only the result of ToBytes
 * shows the change.
 */
#include "core/ProgramSettings.h"

#include "core/RecordFields.h"
#include "core/TSysInfo.h"
#include "platform/files/FileHelpers.h"

const QString ProgramSettings::kFileName = QStringLiteral("program.ini");

namespace {

namespace at {
// The last fields fill the record exactly: six colours of 4 bytes from 544 end at 568, and three
// more end at 580, which is kSize. Bytes 512 to 515 have no name here and are merely carried.
enum : qsizetype {
    AktueelDataPath = 0,
    CurrentDataPath = 256,
    PathLength = 256,
    Reserved516 = 516,
    AutoCollect = 520,
    NieuwVenster = 521,
    VerhoudingBehouden = 522,
    WerkBalk = 523,
    WindSpeed = 524,
    WindDirection = 528,
    Gust = 532,
    Cloud = 536,
    Debug = 540,
    Spray = 544,
    Ventilation = 568,
};
} // namespace at

QString speedUnitText(std::int32_t unit)
{
    switch (unit) {
    case 1:
        return QStringLiteral("m/s");
    case 2:
        return QStringLiteral("km/uur");
    case 3:
        return QStringLiteral("Bft");
    case 4:
        return QStringLiteral("knopen");
    default:
        return QString();
    }
}

} // namespace

ProgramSettings::ProgramSettings() : m_bytes(kSize, '\0') {}

ProgramSettings ProgramSettings::Defaults(const TSysInfo &sysInfo)
{
    ProgramSettings s;
    // This value has no member, so it is written straight into m_bytes, from where ToBytes carries
    // it into the file.
    RecordWriter(s.m_bytes).setI32(at::Reserved516, 6);
    s.VensterNieuwVenster = true;
    s.BeeldVerhoudingBehouden = true;
    s.BeeldWerkBalk = true;
    s.WindSpeedUnit = 1;
    s.WindDirectionUnit = 1;
    s.GustUnit = 1;
    s.CloudUnit = 1;
    s.SprayLegendColors = {0x00FFFFFF,
                           sysInfo.NearestColor(255, 255, 0),
                           sysInfo.NearestColor(238, 188, 17),
                           sysInfo.NearestColor(232, 117, 23),
                           sysInfo.NearestColor(226, 53, 29),
                           sysInfo.NearestColor(169, 40, 22)};
    s.VentilationLegendColors = {0x00FFFFFF, 0x0000FF00, 0x000000FF};
    return s;
}

ProgramSettings ProgramSettings::FromBytes(QByteArrayView bytes, QStringList *)
{
    ProgramSettings s;
    // Cutting or padding to kSize first keeps the reads below within the record, whatever length
    // was passed.
    s.m_bytes = RecordFields::exactly(bytes, kSize);
    const RecordReader r(s.m_bytes);
    s.AktueelDataPath = files::toSlashes(r.text(at::AktueelDataPath, at::PathLength));
    s.CurrentDataPath = files::toSlashes(r.text(at::CurrentDataPath, at::PathLength));
    s.AutoCollectDataAtStartup = r.boolean(at::AutoCollect);
    s.VensterNieuwVenster = r.boolean(at::NieuwVenster);
    s.BeeldVerhoudingBehouden = r.boolean(at::VerhoudingBehouden);
    s.BeeldWerkBalk = r.boolean(at::WerkBalk);
    s.WindSpeedUnit = r.i32(at::WindSpeed);
    s.WindDirectionUnit = r.i32(at::WindDirection);
    s.GustUnit = r.i32(at::Gust);
    s.CloudUnit = r.i32(at::Cloud);
    s.DebugLevel = r.i32(at::Debug);
    for (size_t i = 0; i < s.SprayLegendColors.size(); ++i)
        s.SprayLegendColors[i] = r.u32(at::Spray + 4 * static_cast<qsizetype>(i));
    for (size_t i = 0; i < s.VentilationLegendColors.size(); ++i)
        s.VentilationLegendColors[i] = r.u32(at::Ventilation + 4 * static_cast<qsizetype>(i));
    return s;
}

QByteArray ProgramSettings::ToBytes() const
{
    // The copy must start from m_bytes, because f compares a boolean with the byte already there
    // before writing it.
    QByteArray bytes = m_bytes;
    RecordFields f(bytes);
    f.text(at::AktueelDataPath, at::PathLength, AktueelDataPath);
    f.text(at::CurrentDataPath, at::PathLength, CurrentDataPath);
    f.boolean(at::AutoCollect, AutoCollectDataAtStartup);
    f.boolean(at::NieuwVenster, VensterNieuwVenster);
    f.boolean(at::VerhoudingBehouden, BeeldVerhoudingBehouden);
    f.boolean(at::WerkBalk, BeeldWerkBalk);
    // Numbers need no such comparison: writing an unchanged one gives the same four bytes.
    RecordWriter &w = f.writer();
    w.setI32(at::WindSpeed, WindSpeedUnit);
    w.setI32(at::WindDirection, WindDirectionUnit);
    w.setI32(at::Gust, GustUnit);
    w.setI32(at::Cloud, CloudUnit);
    w.setI32(at::Debug, DebugLevel);
    for (size_t i = 0; i < SprayLegendColors.size(); ++i)
        w.setU32(at::Spray + 4 * static_cast<qsizetype>(i), SprayLegendColors[i]);
    for (size_t i = 0; i < VentilationLegendColors.size(); ++i)
        w.setU32(at::Ventilation + 4 * static_cast<qsizetype>(i), VentilationLegendColors[i]);
    return bytes;
}

QString ProgramSettings::WindSpeedUnitText() const
{
    return speedUnitText(WindSpeedUnit);
}

QString ProgramSettings::GustUnitText() const
{
    // Unit 3 is caught here because speedUnitText would answer "Bft", which is not shown for
    // gusts.
    return GustUnit == 3 ? QString() : speedUnitText(GustUnit);
}

QString ProgramSettings::CloudUnitText(bool unitOneText) const
{
    // unitOneText matters for unit 1 only; unit 2 gives "8-sten" either way, and an unknown number
    // such as 0 gives an empty text.
    switch (CloudUnit) {
    case 1:
        return unitOneText ? QStringLiteral("8-sten") : QString();
    case 2:
        return QStringLiteral("8-sten");
    case 3:
        return QStringLiteral("%");
    default:
        return QString();
    }
}
