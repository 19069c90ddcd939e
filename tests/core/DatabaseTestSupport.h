#pragma once

#include "core/Errorhandling.h"
#include "platform/db/Database.h"
#include "tests/fixtures/ProviderDataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <mutex>
#include <ostream>

class TNimbarDbModule;

// Readable failure messages for the texts the tests compare.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Collects the error boxes, from any thread, for the life of the object.
class BoxRecorder
{
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

    // "caption|message" per box.
    QStringList boxes();

private:
    std::mutex m_mutex;
    QStringList m_boxes;
    ErrorSink m_previous;
};

// Opens a folder's database file on a connection of its own.
class Inspect
{
public:
    explicit Inspect(const QString &folder);

    QList<QVariantList> rows(const QString &sql);
    int count(const QString &table);
    // The first column of every row as text, an empty column as "-".
    QStringList column(const QString &sql);

    db::Database m_database;
};

// The rows each of module's tables holds once every item of the archives was imported, by table
// name ("Eps" for the ensembles).
std::map<QString, int> rowsByTable(TNimbarDbModule &module,
                                   const QList<ProviderDataSet::Archive> &archives);
