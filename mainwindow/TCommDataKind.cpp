/*
 * Sorts file names into kinds and gives each kind its display name and server folder. A name is
 * cut down to its base name, matched against the two-letter prefixes and then against the whole
 * names, so a whole name overrides its prefix. The kind number is also the index into the row
 * table, so the rows must stay in the order of the enum. Nothing here keeps state: the caller
 * passes in which optional folders the server has.
 */
#include "mainwindow/TCommDataKind.h"

#include <QLatin1StringView>

#include <array>

namespace {

struct KindRow
{
    const char *display;
    const char *folder;
    // Rows that share a folder share its code, because the fetch thread changes folder only when
    // the code changes.
    int code;
};

// By kind number; folder codes 2, 3, 4 and 10 are used only when the server has the folder.
constexpr std::array<KindRow, 22> kKinds{{
    {"", ".", 0},
    {"tekst korte termijn", "text/", 2},
    {"tekst lange termijn", "text/", 2},
    {"tabel korte termijn", "table/", 3},
    {"tabel middellange termijn", "table/", 3},
    {"tabel lange termijn", "table/", 3},
    {"waarnemingen", "obs/", 4},
    {"neerslagbeeld nl", "radarnl/", 5},
    {"neerslagbeeld dl", "radardl/", 6},
    {"neerslagbeeld gb", "radargb/", 7},
    {"luchtdrukkaarten", "charts/", 8},
    {"temperatuurkaarten (minimum)", "charts/", 8},
    {"temperatuurkaarten (maximum)", "charts/", 8},
    {"neerslagkaarten (6-uurlijks)", "charts/", 8},
    {"neerslagkaarten (dagelijks)", "charts/", 8},
    {"satellietbeeld infrarood", "sat/", 9},
    {"satellietbeeld zichtbaar", "sat/", 9},
    {"verwachte neerslagbeelden nl", "radarnl/", 5},
    {"verwachte neerslagbeelden dl", "radardl/", 6},
    {"verwachte neerslagbeelden gb", "radargb/", 7},
    {"berichten", "", 1},
    {"eps", "eps/", 10},
}};

struct Prefix
{
    const char *letters;
    TCommDataKind kind;
};

constexpr Prefix kPrefixes[] = {
    {"wk", cdkTextShort},
    {"wl", cdkTextLong},
    {"tk", cdkTableShort},
    {"tm", cdkTableMid},
    {"tl", cdkTableLong},
    {"ob", cdkObservations},
    {"ol", cdkObservations},
    {"or", cdkObservations},
    {"r1", cdkRadarNl},
    {"r8", cdkRadarNl},
    {"rd", cdkRadarDl},
    {"rg", cdkRadarGb},
    {"pp", cdkChartPressure},
    {"tn", cdkChartMinTemperature},
    {"tx", cdkChartMaxTemperature},
    {"rr", cdkChartPrecipitation6h},
    {"pr", cdkChartPrecipitationDay},
    {"ei", cdkSatInfrared},
    {"ev", cdkSatVisible},
    {"ep", cdkEps},
};

// Compared exactly as written: a capital letter makes them ordinary prefixes.
constexpr Prefix kFixedNames[] = {
    {"r1999999", cdkForecastRadarNl}, {"r8999999", cdkForecastRadarNl},
    {"r1888888", cdkForecastRadarNl}, {"r8888888", cdkForecastRadarNl},
    {"rd999999", cdkForecastRadarDl}, {"rg999999", cdkForecastRadarGb},
    {"wmessage", cdkMessages},
};

} // namespace

QString CommDataKinds::BaseName(const QString &name)
{
    // With no separator the cut stays -1 and the whole name is kept. "c:\data\wk12.txt" is cut
    // behind the last backslash and then at the point, which leaves "wk12".
    qsizetype cut = -1;
    for (const QChar separator : {u'\\', u'/', u':'})
        cut = std::max(cut, name.lastIndexOf(separator));
    QString base = name.mid(cut + 1);
    const qsizetype point = base.indexOf(u'.');
    if (point >= 0)
        base.truncate(point);
    return base;
}

TCommDataKind CommDataKinds::Classify(const QString &name)
{
    const QString base = BaseName(name);
    TCommDataKind kind = cdkNone;
    const QString key = base.left(2).toLower();
    for (const Prefix &prefix : kPrefixes) {
        if (key == QLatin1StringView(prefix.letters))
            kind = prefix.kind;
    }
    // Comes after the prefixes so that it can override them: "r1999999" is cdkRadarNl first and
    // ends as cdkForecastRadarNl. Longer names that begin with these eight characters match as
    // well.
    const QString first8 = base.left(8);
    for (const Prefix &fixed : kFixedNames) {
        if (first8 == QLatin1StringView(fixed.letters))
            kind = fixed.kind;
    }
    return kind;
}

QString CommDataKinds::DisplayName(int kind)
{
    if (kind < 0 || kind >= int(kKinds.size()))
        return {};
    return QString::fromLatin1(kKinds[size_t(kind)].display);
}

RemoteFolder CommDataKinds::FolderOf(TCommDataKind kind, const RemoteFolderFlags &present)
{
    // A number outside the table is treated as cdkNone, which gives "." and code 0.
    if (kind < 0 || kind >= int(kKinds.size()))
        kind = cdkNone;
    const KindRow &row = kKinds[size_t(kind)];
    bool there = true;
    switch (row.code) {
    case 2:
        there = present.text;
        break;
    case 3:
        there = present.table;
        break;
    case 4:
        there = present.observations;
        break;
    case 10:
        there = present.eps;
        break;
    default:
        break;
    }
    // Without its optional folder a kind is looked for in the login folder, as cdkMessages is:
    // cdkEps then gives an empty folder and code 1 in place of "eps/" and 10.
    if (!there)
        return RemoteFolder{QString(), 1};
    return RemoteFolder{QString::fromLatin1(row.folder), row.code};
}
