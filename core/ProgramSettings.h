#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class TSysInfo;

// The program's general settings, stored whole in "program.ini" (580 bytes). Bytes that no
// field covers are carried unchanged, so a record read from a file writes back byte for byte.
class ProgramSettings
{
public:
    static constexpr qsizetype kSize = 580;
    static const QString kFileName;

    // A zero-filled record.
    ProgramSettings();
    static ProgramSettings Defaults(const TSysInfo &sysInfo);
    // bytes holds at least kSize bytes; resets receives the fields that went back to their
    // defaults (none here: every stored value is usable).
    static ProgramSettings FromBytes(QByteArrayView bytes, QStringList *resets = nullptr);
    QByteArray ToBytes() const;

    // Unit texts: 1 "m/s", 2 "km/uur", 3 "Bft" (wind only), 4 "knopen".
    QString WindSpeedUnitText() const;
    QString GustUnitText() const;
    QString CloudUnitText(bool unitOneText) const;

    QString AktueelDataPath;
    QString CurrentDataPath;
    bool AutoCollectDataAtStartup = false;
    bool VensterNieuwVenster = false;
    bool BeeldVerhoudingBehouden = false;
    bool BeeldWerkBalk = false;
    std::int32_t WindSpeedUnit = 0;
    std::int32_t WindDirectionUnit = 0;
    std::int32_t GustUnit = 0;
    std::int32_t CloudUnit = 0;
    std::int32_t DebugLevel = 0;
    std::array<std::uint32_t, 6> SprayLegendColors{};
    std::array<std::uint32_t, 3> VentilationLegendColors{};

private:
    QByteArray m_bytes;
};
