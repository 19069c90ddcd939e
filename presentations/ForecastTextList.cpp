/*
 * Finds forecast texts through the weather database and reads their lines from disk. A time from
 * FileTimes selects the rows of Regions, and a row's fileName goes with TextFolder into ReadLines.
 * The presentation type picks both the table and the folder, so rows and files belong together.
 * The module is not owned and must outlive the object.
 */
#include "presentations/ForecastTextList.h"

#include "core/DataKind.h"
#include "core/TNimbarDbModule.h"
#include "core/TStations.h"
#include "platform/db/Query.h"
#include "platform/files/FileHelpers.h"
#include "platform/text/Cp1252.h"

#include <QFile>
#include <QRegularExpression>

ForecastTextList::ForecastTextList(TNimbarDbModule *module, int presentationType)
    : m_module(module), m_type(presentationType)
{
}

QString ForecastTextList::table() const
{
    return m_type == 0 ? QStringLiteral("TextSrt") : QStringLiteral("TextLng");
}

QList<double> ForecastTextList::FileTimes() const
{
    QList<double> times;
    if (!m_module)
        return times;
    auto query = m_module->CreateQuery();
    query->setSql(
        QStringLiteral("Select distinct FileTime from %1 order by FileTime desc;").arg(table()));
    if (query->open().ok()) {
        for (query->first(); !query->eof(); query->next())
            times << query->value(0).toDouble();
    }
    // Reached after a failed open too, so the query goes back to the module either way; a return
    // placed above would skip that. A failure looks like an empty table to the caller.
    m_module->FreeQuery(std::move(query));
    return times;
}

QList<ForecastTextList::Region> ForecastTextList::Regions(double fileTime) const
{
    QList<Region> regions;
    if (!m_module)
        return regions;
    auto query = m_module->CreateQuery();
    query->setSql(QStringLiteral("Select Regio, FileName, InfoString from %1 where FileTime = "
                                 ":FileTime order by Regio asc;")
                      .arg(table()));
    // Stops at the first step that fails, which leaves the list empty.
    if (query->prepare().ok() && query->setParam(0, fileTime).ok() && query->open().ok()) {
        for (query->first(); !query->eof(); query->next()) {
            regions << Region{query->value(0).toInt(), query->value(1).toString(),
                              query->value(2).toString()};
        }
    }
    m_module->FreeQuery(std::move(query));
    return regions;
}

QString ForecastTextList::TextFolder() const
{
    if (!m_module)
        return QString();
    const int kind = m_type == 0 ? DataKind::ShortTexts : DataKind::LongTexts;
    const auto *def = m_module->FetchFileDefOf(kind);
    // A folder in the file definition goes before the default one under the data folder.
    if (def && !def->Folder.isEmpty())
        return def->Folder;
    return m_module->DataFolder() + (m_type == 0 ? QStringLiteral("Text/Forecast/Short/")
                                                 : QStringLiteral("Text/Forecast/Long/"));
}

QString ForecastTextList::PathOf(const QString &folder, const QString &fileName)
{
    // Adds no separator, so folder must already end in one.
    return folder + fileName;
}

std::optional<QStringList> ForecastTextList::ReadLines(const QString &folder,
                                                       const QString &fileName)
{
    if (!files::isPlainFileName(fileName))
        return std::nullopt;
    const auto path = files::findEntry(folder, fileName);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = cp1252::decode(file.readAll());
    // An error halfway through gives nothing instead of a shortened text.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // The pair stands first; tried after the single characters, it would count as two line ends.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // A line end closes its line; it opens no empty one after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // An empty file gives an empty list, which differs from the missing value of a failed read.
    return lines;
}

QString ForecastTextList::RegionCaption(int regio, const TStations *stations)
{
    if (stations) {
        if (const auto station = stations->Lookup(regio); station && !station->Name.isEmpty())
            return station->Name;
    }
    return QString::number(regio);
}
