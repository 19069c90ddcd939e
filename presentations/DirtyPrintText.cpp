/*
 * Builds the quick forecast print as lines of text from the forecast tables. BuildText joins two
 * blocks, one from FcstMid and one from FcstLng; for each, BuildBlock loads the element list,
 * opens the query, adds the fields its columns allow and walks the records, adding one
 * six-character cell per record to an element's line. The data set's OnCalcFields hook leads to
 * QueryCalcFields, which fills the text columns that BuildBlock reads. Query, data set and element
 * list are shared members, so each block sets them up afresh. ForecastRuns and Places use queries
 * of their own.
 */
#include "presentations/DirtyPrintText.h"

#include "core/FormatDateTime.h"
#include "core/ProgramSettings.h"
#include "core/ScreenNumbers.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TNimbarDbModule.h"
#include "core/WeatherTexts.h"
#include "platform/db/Query.h"
#include "platform/record/RecordCodec.h"
#include "presentations/ForecastTextList.h"
#include "presentations/components/DataSet.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString kTimeFormat = QStringLiteral("dddd d mmm yyyy hh:nn");
constexpr qsizetype kElementFileSize = 200;

// Cuts or pads to exactly width characters, since the print is aligned by character position
// alone.
QString left(const QString &text, int width)
{
    return text.left(width).leftJustified(width);
}

// Pads on the left, but a text that is too long keeps its first characters: at width 6, "12"
// becomes four blanks and "12".
QString right(const QString &text, int width)
{
    return text.left(width).rightJustified(width);
}

// These numbers and those of isGust stand again in the switch of CalculatedText. The places must
// agree, or a converted speed would be printed beside a unit it was not converted to.
bool isWindSpeed(int element)
{
    return element == 69 || element == 75 || element == 163;
}

bool isGust(int element)
{
    return element == 78 || element == 147 || element == 165;
}

QString elementField(int element)
{
    return QStringLiteral("El%1").arg(element);
}

QString calculatedField(int element)
{
    return QStringLiteral("cEl%1").arg(element);
}

} // namespace

// Without a module neither the query nor the data set is made, and BuildText then returns no
// lines.
DirtyPrintText::DirtyPrintText(const DirtyPrintSources &sources) : m_sources(sources)
{
    if (!m_sources.module)
        return;
    m_query = m_sources.module->CreateQuery();
    m_dataSet = std::make_unique<DataSet>(*m_query);
    m_dataSet->OnCalcFields = [this](DataSet &dataSet) { QueryCalcFields(dataSet); };
}

// Defined here because the header only declares DataSet, and unique_ptr needs the complete type to
// delete it. m_dataSet is declared after m_query and so is destroyed first, while the query it was
// built on still exists.
DirtyPrintText::~DirtyPrintText() = default;

QList<DirtyPrintText::Run> DirtyPrintText::ForecastRuns() const
{
    QList<Run> runs;
    if (!m_sources.module)
        return runs;
    auto query = m_sources.module->CreateQuery();
    query->setSql(QStringLiteral("Select distinct FileTime from FcstMid order by FileTime desc;"));
    if (query->open().ok()) {
        for (query->first(); !query->eof(); query->next()) {
            const double t = query->value(0).toDouble();
            // The raw time is kept beside its text because Places and BuildText find their records
            // by equality with it.
            runs << Run{t, FormatDateTime(kTimeFormat, t)};
        }
    }
    m_sources.module->FreeQuery(std::move(query));
    return runs;
}

QList<DirtyPrintText::Place> DirtyPrintText::Places(double fileTime) const
{
    QList<Place> places;
    if (!m_sources.module)
        return places;
    auto query = m_sources.module->CreateQuery();
    query->setSql(QStringLiteral("Select distinct Station from FcstMid where FileTime = "
                                 ":FileTime order by Station asc;"));
    if (query->setParam(QStringLiteral("FileTime"), fileTime).ok() && query->open().ok()) {
        for (query->first(); !query->eof(); query->next()) {
            const int station = query->value(0).toInt();
            places << Place{station, ForecastTextList::RegionCaption(station, m_sources.stations)};
        }
    }
    // Reached after a failed parameter or open too, so the query is given back on every path and
    // the list is then just empty.
    m_sources.module->FreeQuery(std::move(query));
    return places;
}

void DirtyPrintText::LoadElementList(int type)
{
    const QString fileName = QStringLiteral("Table%1t.ini").arg(type);
    QByteArray bytes;
    if (m_sources.init && m_sources.init->ReadRecordFile(fileName, &bytes, kElementFileSize)) {
        const RecordReader reader(bytes);
        // Slot i is the 32-bit integer at byte 4 * i, so slot 3 starts at byte 12.
        for (int i = 0; i < PresentationSets::kElementSlots; ++i)
            m_elements[size_t(i)] = reader.i32(4 * i);
    } else {
        m_elements = PresentationSets::BuiltInElements(type);
    }
    // The other loops take the first m_elementCount slots, so the positive numbers must stand in
    // front: 12, 40, 0, 0 gives 2 and both are reached.
    m_elementCount = 0;
    for (std::int32_t element : m_elements) {
        if (element > 0)
            ++m_elementCount;
    }
}

void DirtyPrintText::SetQueryFields()
{
    m_dataSet->AddField(QStringLiteral("Dtg"), db::FieldType::DateTime);
    ElementInfo info;
    // An element the table has no column for is left out like one the catalogue does not know.
    const auto known = [&](int element) {
        // A successful lookup also fills info, which both loops below read right after calling
        // known().
        return m_sources.elements && m_sources.elements->GetElement(element, info) &&
               m_query->fieldIndex(elementField(element)) >= 0;
    };
    for (int k = 0; k < m_elementCount; ++k) {
        const int element = m_elements[size_t(k)];
        if (!known(element))
            continue;
        if (const std::optional<db::FieldType> type = DataFieldType(info))
            m_dataSet->AddField(elementField(element), *type);
    }
    for (int k = 0; k < m_elementCount; ++k) {
        const int element = m_elements[size_t(k)];
        // Such an element has two fields: the stored value added above, and this text, which
        // QueryCalcFields derives from it.
        if (known(element) && info.FlagA)
            m_dataSet->AddCalculatedField(calculatedField(element), db::FieldType::String, 38);
    }
}

// Each block reloads the element list and clears the fields, so neither depends on which of them
// is built first.
QStringList DirtyPrintText::BuildText(double fileTime, int station, const QString &runText,
                                      const QString &placeText)
{
    if (!m_dataSet)
        return {};
    return BuildBlock(3, fileTime, station, runText, placeText) +
           BuildBlock(4, fileTime, station, runText, placeText);
}

QStringList DirtyPrintText::BuildBlock(int type, double fileTime, int station,
                                       const QString &runText, const QString &placeText)
{
    const bool daily = type == 4;
    QString dayLine = left(QStringLiteral("Dag"), 25);
    QString stepLine = left(daily ? QStringLiteral("Datum") : QStringLiteral("Uur"), 25);
    std::vector<QString> lines(PresentationSets::kElementSlots);
    std::vector<QString> units(PresentationSets::kElementSlots);

    LoadElementList(type);
    // The fields of the previous block go before the SQL changes. The order after that matters
    // too: the query must be open before SetQueryFields can look for its columns, and the fields
    // must exist before the data set opens.
    m_dataSet->ClearFields();
    m_query->setSql(QStringLiteral("Select * from %1 where Station = :Station and FileTime = "
                                   ":FileTime order by Dtg asc;")
                        .arg(daily ? QStringLiteral("FcstLng") : QStringLiteral("FcstMid")));
    m_query->setParam(QStringLiteral("Station"), station);
    m_query->setParam(QStringLiteral("FileTime"), fileTime);
    int records = 0;
    // The fields follow the columns the query gives.
    const bool opened = m_query->open().ok();
    if (opened)
        SetQueryFields();
    if (opened && m_dataSet->Open().ok()) {
        const QLocale locale = ScreenNumberLocale();
        const DataSetField *dtg = m_dataSet->FindField(QStringLiteral("Dtg"));
        ElementInfo info;
        // At most kSteps records are printed; records also tells afterwards how many cells are
        // missing on the right.
        for (m_dataSet->First(); records < m_dataSet->RecordCount() && records < kSteps;
             m_dataSet->Next(), ++records) {
            const double t = dtg->AsFloat();
            dayLine += FormatDateTime(QStringLiteral("    ddd"), t);
            stepLine +=
                FormatDateTime(daily ? QStringLiteral(" dd/mm") : QStringLiteral(" hh:nn"), t);
            for (int k = 0; k < m_elementCount; ++k) {
                const int element = m_elements[size_t(k)];
                if (!m_sources.elements || !m_sources.elements->GetElement(element, info))
                    continue;
                // Their lines stay empty and are therefore dropped when the block is put together.
                if (element == 16 || element == 150)
                    continue;
                // Name and unit are set with the first record only, so a query without records
                // leaves all element lines empty and prints just the heading.
                if (records == 0) {
                    lines[size_t(k)] = left(info.NameText(), 25);
                    units[size_t(k)] = right(UnitText(element, info.UnitText()), 10);
                }
                QString value;
                if (info.FlagA) {
                    const DataSetField *text = m_dataSet->FindField(calculatedField(element));
                    value = right(text ? text->AsString() : QString(), 6);
                } else {
                    const DataSetField *field = m_dataSet->FindField(elementField(element));
                    // Six blanks keep the later steps under their own time when the column or the
                    // value is missing.
                    if (!field || field->IsNull())
                        value = QString(6, QLatin1Char(' '));
                    else if (field->DataType() == db::FieldType::Float)
                        value = locale.toString(field->AsFloat(), 'f', 1).rightJustified(6);
                    else
                        value = QString::number(field->Value().toLongLong()).rightJustified(6);
                }
                lines[size_t(k)] += value;
            }
        }
        m_dataSet->Close();
    }
    m_query->close();

    const QString rule(kWidth, QLatin1Char('-'));
    QStringList block;
    block << rule
          << (daily ? QStringLiteral("Dagelijkse verwachting voor ")
                    : QStringLiteral("3-uurlijkse verwachting voor ")) +
                 placeText
          << QStringLiteral("Aangemaakt: ") + runText + QString(31, QLatin1Char(' ')) +
                 QStringLiteral("Bron: Corvell")
          << rule;
    if (!dayLine.isEmpty())
        block << dayLine;
    if (!stepLine.isEmpty())
        block << stepLine;
    block << QString();
    // Fills the steps that had no record, so that the units stay in one column: 7 records leave 2
    // * 6 = 12 blanks. A full line is 25 + 9 * 6 + 10 = 89 characters, which is kWidth.
    const QString missing(6 * (kSteps - records), QLatin1Char(' '));
    for (size_t k = 0; k < lines.size(); ++k) {
        if (!lines[k].isEmpty())
            block << lines[k] + missing + units[k];
    }
    if (daily)
        block << rule;
    else
        block << QString() << QString();
    return block;
}

// The user's unit replaces the catalogue's for wind speeds and gusts only; without display
// settings, or when their text is empty, the catalogue's unit stays.
QString DirtyPrintText::UnitText(int element, const QString &catalogueUnit) const
{
    QString unit;
    if (m_sources.display) {
        if (isWindSpeed(element))
            unit = m_sources.display->WindSpeedUnitText().left(10);
        else if (isGust(element))
            unit = m_sources.display->GustUnitText().left(10);
    }
    return unit.isEmpty() ? catalogueUnit : unit;
}

// Works from the current element list, which must therefore not change while the data set is open.
// An element without a stored column gets no text.
void DirtyPrintText::QueryCalcFields(DataSet &dataSet)
{
    ElementInfo info;
    for (int k = 0; k < m_elementCount; ++k) {
        const int element = m_elements[size_t(k)];
        if (!m_sources.elements || !m_sources.elements->GetElement(element, info) || !info.FlagA)
            continue;
        DataSetField *text = dataSet.FindField(calculatedField(element));
        const DataSetField *stored = dataSet.FindField(elementField(element));
        if (text && stored)
            text->SetValue(CalculatedText(element, stored->Value()));
    }
}

QString DirtyPrintText::CalculatedText(int element, const QVariant &stored) const
{
    if (stored.isNull())
        return QString();
    const QLocale locale = ScreenNumberLocale();
    const double value = stored.toDouble();
    const int directionUnit = m_sources.display ? m_sources.display->WindDirectionUnit : 0;
    switch (element) {
    case 4:
        // The cast drops the fraction, so 7.9 is shown as 7.
        return QString::number(static_cast<long long>(value));
    case 5:
    case 146:
    case 164:
        return WindDirectionText(static_cast<int>(value), directionUnit);
    case 16:
    case 150:
        return WeatherTypeText(static_cast<int>(value));
    case 56:
        return locale.toString(value * 0.1, 'g', 15);
    case 69:
    case 75:
    case 163:
    case 78:
    case 147:
    case 165: {
        // Checked on the stored value: Beaufort has no 0, the calm is 1.
        if (value == 0)
            return QStringLiteral("0");
        int unit = 0;
        if (m_sources.display)
            unit = isGust(element) ? m_sources.display->GustUnit : m_sources.display->WindSpeedUnit;
        const double v = ConvertWindSpeed(value * 0.1, unit);
        // The logarithm of zero below would be minus infinity, which cannot be cast to int.
        if (v == 0)
            return QStringLiteral("0");
        // Counts the significant digits that leave one decimal: 12.3 gives trunc(1.09 + 2) = 3 and
        // 5.14 gives 2, shown as 5.1. For 0.05 the sum truncates to 0, and the lower bound makes
        // it 1.
        const int digits = std::max(1, static_cast<int>(std::trunc(std::log10(std::fabs(v)) + 2)));
        return locale.toString(v, 'g', digits);
    }
    case 70:
    case 137:
    case 141:
    case 155:
        return DecodeRangeValue(value).text;
    default:
        return QString();
    }
}
