#pragma once

#include "core/PresentationSets.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class DataSet;
class ProgramSettings;
class TElementsInfo;
class TInit;
class TNimbarDbModule;
class TStations;
namespace db {
class Query;
}

// What the quick print reads besides the database; any of it may be null.
struct DirtyPrintSources
{
    TNimbarDbModule *module = nullptr;
    // The element files "Table3t.ini" and "Table4t.ini" of the init folder.
    const TInit *init = nullptr;
    const TElementsInfo *elements = nullptr;
    // The user's display units.
    const ProgramSettings *display = nullptr;
    const TStations *stations = nullptr;
};

// The text of the quick forecast print: the 3-hourly forecast of a place and then its daily
// forecast of the same run, as fixed-width lines of 89 characters, element by element.
class DirtyPrintText
{
public:
    struct Run
    {
        double fileTime = 0;
        QString text;
    };
    struct Place
    {
        int station = 0;
        QString text;
    };

    static constexpr int kWidth = 89;
    static constexpr int kSteps = 9;

    explicit DirtyPrintText(const DirtyPrintSources &sources);
    ~DirtyPrintText();
    DirtyPrintText(const DirtyPrintText &) = delete;
    DirtyPrintText &operator=(const DirtyPrintText &) = delete;

    // The forecast runs of FcstMid, newest first.
    QList<Run> ForecastRuns() const;
    // The stations of a run, by number.
    QList<Place> Places(double fileTime) const;

    // The element file of the type (3 or 4), or the built-in list of FcstMid or FcstLng.
    void LoadElementList(int type);
    const PresentationSets::ElementList &Elements() const { return m_elements; }
    int ElementCount() const { return m_elementCount; }

    // Both blocks; the run's and the place's texts are those the lists show.
    QStringList BuildText(double fileTime, int station, const QString &runText,
                          const QString &placeText);

    // The text columns "cEl" + n of the data set's record being calculated.
    void QueryCalcFields(DataSet &dataSet);

private:
    // On the opened query.
    void SetQueryFields();
    QStringList BuildBlock(int type, double fileTime, int station, const QString &runText,
                           const QString &placeText);
    QString CalculatedText(int element, const QVariant &stored) const;
    QString UnitText(int element, const QString &catalogueUnit) const;

    DirtyPrintSources m_sources;
    std::unique_ptr<db::Query> m_query;
    std::unique_ptr<DataSet> m_dataSet;
    PresentationSets::ElementList m_elements{};
    int m_elementCount = 0;
};
