#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TNimbarDbModule;
class TStations;

// The forecast texts of one presentation type in a weather database: its forecast times, the
// region rows of one time and the lines of a region's file. Type 0 reads TextSrt, any other
// type TextLng.
class ForecastTextList
{
public:
    struct Region
    {
        int regio = 0;
        QString fileName;
        QString infoString;
    };

    // module may be null: then there are no times and no regions.
    ForecastTextList(TNimbarDbModule *module, int presentationType);

    // Newest first.
    QList<double> FileTimes() const;
    // In Regio order.
    QList<Region> Regions(double fileTime) const;
    // The folder the importer keeps this type's files in, ending in "/"; empty without a module.
    QString TextFolder() const;

    // The folder followed by the name, as the error box shows it.
    static QString PathOf(const QString &folder, const QString &fileName);
    // The lines of a Windows-1252 text file in folder. Nothing when the file cannot be read,
    // and for a name that is not a plain file name of the folder (it comes from fetched data).
    static std::optional<QStringList> ReadLines(const QString &folder, const QString &fileName);
    // The region's name from the station table, or its number when it has none.
    static QString RegionCaption(int regio, const TStations *stations);

private:
    QString table() const;

    TNimbarDbModule *m_module;
    int m_type;
};
