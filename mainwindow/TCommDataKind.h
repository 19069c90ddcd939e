#pragma once

#include <QString>

// The categories of fetched files, from a file's two-letter prefix or from a few fixed names.
enum TCommDataKind : int {
    cdkNone = 0,
    cdkTextShort = 1,
    cdkTextLong = 2,
    cdkTableShort = 3,
    cdkTableMid = 4,
    cdkTableLong = 5,
    cdkObservations = 6,
    cdkRadarNl = 7,
    cdkRadarDl = 8,
    cdkRadarGb = 9,
    cdkChartPressure = 10,
    cdkChartMinTemperature = 11,
    cdkChartMaxTemperature = 12,
    cdkChartPrecipitation6h = 13,
    cdkChartPrecipitationDay = 14,
    cdkSatInfrared = 15,
    cdkSatVisible = 16,
    cdkForecastRadarNl = 17,
    cdkForecastRadarDl = 18,
    cdkForecastRadarGb = 19,
    cdkMessages = 20,
    cdkEps = 21,
};

// The server's optional folders, found in its login folder at the start of a request run.
struct RemoteFolderFlags
{
    bool observations = false;
    bool text = false;
    bool table = false;
    bool eps = false;
};

// Where a kind is looked for, relative to the login folder, with its folder code: 0 the folder
// the client is in ("."), 1 the login folder (empty), 2.. the kind's own folder.
struct RemoteFolder
{
    QString folder;
    int code = 0;
};

// Display names and folders of the categories.
class CommDataKinds
{
public:
    // The kind of a (path or) file name, by its base name; cdkNone when none fits.
    static TCommDataKind Classify(const QString &name);
    // The part behind the last "\", "/" or ":", cut at its first ".".
    static QString BaseName(const QString &name);
    // Empty for cdkNone and for any number that is no kind.
    static QString DisplayName(int kind);
    static RemoteFolder FolderOf(TCommDataKind kind, const RemoteFolderFlags &present);
};
