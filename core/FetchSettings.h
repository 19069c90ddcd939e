#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>

// What to fetch and when: "comm.ini" (89 bytes). Times are day counts since 1899-12-30.
// Bytes that no field covers are carried unchanged.
class FetchSettings
{
public:
    static constexpr qsizetype kSize = 89;
    static const QString kFileName;

    FetchSettings();
    // now is the local date-time at the store's creation.
    static FetchSettings Defaults(double now);
    // Values that would do harm (an interval of 0 minutes or less, a time that is no date)
    // go back to the defaults for now; their names are added to resets.
    static FetchSettings FromBytes(QByteArrayView bytes, double now, QStringList *resets = nullptr);
    QByteArray ToBytes() const;

    bool OphVerwachtingen = false;
    bool OphVerwRegionaal = false;
    bool OphVerwLuchtdrukkaarten = false;
    bool OphVerwNeerslagkaarten06 = false;
    bool OphVerwNeerslagkaarten24 = false;
    bool OphVerwTempMinkaarten = false;
    bool OphVerwTempMaxkaarten = false;
    bool OphWaargenomenweer = false;
    bool OphWgwUurlijks = false;
    bool OphWgwLandelijk = false;
    bool OphWgwRegionaal = false;
    double ObsPeriodStart = 0.0;
    double ObsPeriodEnd = 0.0;
    bool OphNeerslagbeelden = false;
    bool OphNeerslagbeeldenNl = false;
    bool bNlHighres = false;
    bool OphNeerslagbeeldenDl = false;
    bool OphNeerslagbeeldenGb = false;
    bool OphNslVerwachtebeelden = false;
    bool OphNslWaarnemingen = false;
    bool OphNslRecent = false;
    std::int32_t OphNslRecentAantal = 0;
    std::int32_t OphNslTijdvakAantal = 0;
    double RadarPeriodEnd = 0.0;
    std::int32_t OphNslInterval = 0;
    bool OphSatellietbeelden = false;
    bool OphSatVis = false;
    std::int32_t OphSatVisAantal = 0;
    bool OphSatIr = false;
    std::int32_t OphSatIrAantal = 0;
    bool OphEps = false;
    bool OphAutomatisch = false;
    std::int32_t OphPerMinuten = 0;
    bool OphTijdvak = false;
    double OphTijdvakVan = 0.0;
    double OphTijdvakTot = 0.0;

private:
    QByteArray m_bytes;
};
