/*
 * Lays typed, formatted fields and a current record over the rows of a query. Open ties each field
 * to a query column or to a slot in m_calculated, runs OnCalcFields over the rows and then tells
 * the listeners. Every read of a field ends in valueOf, which picks the source and converts to the
 * field's type; Format turns the result into text. The moving methods change m_record and the Bof
 * and Eof flags and report through notify, which DisableControls can hold back.
 */
#include "presentations/components/DataSet.h"

#include "core/FormatDateTime.h"
#include "platform/db/Query.h"
#include "presentations/components/NumberPattern.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

DataSetField::DataSetField(DataSet *owner, const QString &name, db::FieldType type, int size,
                           bool calculated, DataSetField *tag)
    : m_owner(owner), m_name(name), m_type(type), m_size(size), m_calculated(calculated), m_tag(tag)
{
}

QVariant DataSetField::Value() const
{
    return ValueAt(m_owner->RecNo());
}

bool DataSetField::IsNull() const
{
    return Value().isNull();
}

double DataSetField::AsFloat() const
{
    return Value().toDouble();
}

int DataSetField::AsInteger() const
{
    return Value().toInt();
}

QString DataSetField::AsString() const
{
    const QVariant value = Value();
    if (value.isNull())
        return QString();
    if (m_type == db::FieldType::String)
        return value.toString();
    // Formats through a copy without a pattern, so this field keeps its own DisplayFormat.
    DataSetField plain(*this);
    plain.DisplayFormat.clear();
    return plain.Format(value);
}

QString DataSetField::DisplayText() const
{
    return DisplayTextAt(m_owner->RecNo());
}

QVariant DataSetField::ValueAt(int record) const
{
    return m_owner->valueOf(*this, record);
}

QString DataSetField::DisplayTextAt(int record) const
{
    return Format(ValueAt(record));
}

// Does nothing for a persistent field or outside the loop in Open. The value goes to the row
// m_record points at, so a handler that moves the data set would write to another row.
void DataSetField::SetValue(const QVariant &value)
{
    DataSet &owner = *m_owner;
    if (!m_calculated || !owner.m_calculating)
        return;
    const int record = owner.m_record;
    if (record < 0 || record >= int(owner.m_calculated.size()))
        return;
    owner.m_calculated[record][m_column] = value;
}

QString DataSetField::Format(const QVariant &value) const
{
    if (value.isNull())
        return QString();
    switch (m_type) {
    case db::FieldType::DateTime: {
        const double t = value.toDouble();
        if (!DisplayFormat.isEmpty())
            return FormatDateTime(DisplayFormat, t);
        // A value without a fraction is shown as a date alone: 45000.0 gets no time, 45000.5 does.
        return FormatDateTime(t == std::floor(t) ? QStringLiteral("d-m-yyyy")
                                                 : QStringLiteral("d-m-yyyy hh:nn:ss"),
                              t);
    }
    case db::FieldType::Integer:
    case db::FieldType::Smallint:
        if (!DisplayFormat.isEmpty())
            return FormatNumberPattern(value.toDouble(), DisplayFormat);
        return QString::number(value.toLongLong());
    case db::FieldType::Float:
        return FormatNumberPattern(value.toDouble(), DisplayFormat);
    case db::FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case db::FieldType::String:
        return value.toString();
    }
    return value.toString();
}

DataSet::DataSet(db::Query &query) : m_query(query) {}

DataSet::~DataSet()
{
    // Calls the listeners directly instead of through notify, so that Destroyed reaches them even
    // while controls are disabled. The copy lets a listener remove itself during its call.
    const auto listeners = m_listeners;
    for (const auto &entry : listeners)
        entry.second(Event::Destroyed);
}

DataSetField &DataSet::AddField(const QString &name, db::FieldType type, int size,
                                const QString &displayFormat)
{
    // Each field has its own heap object, so the returned reference stays good while m_fields
    // grows, until ClearFields destroys the field.
    m_fields.emplace_back(new DataSetField(this, name, type, size, false, nullptr));
    m_fields.back()->DisplayFormat = displayFormat;
    return *m_fields.back();
}

DataSetField &DataSet::AddCalculatedField(const QString &name, db::FieldType type, int size,
                                          DataSetField *tag)
{
    m_fields.emplace_back(new DataSetField(this, name, type, size, true, tag));
    return *m_fields.back();
}

void DataSet::ClearFields()
{
    if (m_active)
        Close();
    m_fields.clear();
}

DataSetField *DataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        return nullptr;
    return m_fields[size_t(index)].get();
}

DataSetField *DataSet::FindField(const QString &name) const
{
    for (const auto &field : m_fields) {
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

// Opening an active data set closes it first, so listeners hear one change from Close and another
// from the end of Open. On a failure m_active stays false and every field reads as null.
db::Result DataSet::Open()
{
    if (m_active)
        Close();
    if (!m_query.isOpen()) {
        const db::Result opened = m_query.open();
        if (!opened.ok())
            return opened;
    }
    int calculated = 0;
    for (const auto &field : m_fields) {
        if (field->Calculated()) {
            // Calculated fields are numbered among themselves: in the order A, X (calculated), B,
            // Y (calculated), X gets 0 and Y gets 1. The final count is the width of each row in
            // m_calculated.
            field->m_column = calculated++;
            continue;
        }
        field->m_column = m_query.fieldIndex(field->FieldName());
        if (field->m_column < 0)
            return db::Result::failure(
                QStringLiteral("Veld '%1' niet gevonden").arg(field->FieldName()));
    }
    m_calculatedCount = calculated;
    const int count = m_query.recordCount();
    m_calculated.assign(size_t(count), std::vector<QVariant>(size_t(calculated)));
    // Must be set before the handler runs, because valueOf gives null on an inactive data set and
    // the handler could then read no source field.
    m_active = true;
    // Makes bookmarks from an earlier opening fail in GotoBookmark, since their record numbers may
    // now mean other rows.
    ++m_generation;
    if (calculated > 0 && OnCalcFields) {
        m_calculating = true;
        for (int record = 0; record < count; ++record) {
            m_record = record;
            OnCalcFields(*this);
        }
        m_calculating = false;
    }
    m_record = 0;
    m_bof = true;
    m_eof = count == 0;
    notify(Event::DataSetChange);
    return {};
}

void DataSet::Close()
{
    if (!m_active)
        return;
    m_active = false;
    m_calculated.clear();
    // The caller's query is closed too, which makes the next Open run it again.
    m_query.close();
    m_record = 0;
    m_bof = m_eof = true;
    notify(Event::DataSetChange);
}

int DataSet::RecordCount() const
{
    return m_active ? m_query.recordCount() : 0;
}

void DataSet::First()
{
    m_record = 0;
    m_bof = true;
    m_eof = IsEmpty();
    notify(Event::RecordChange);
}

void DataSet::Last()
{
    m_record = std::max(0, RecordCount() - 1);
    m_eof = true;
    m_bof = IsEmpty();
    notify(Event::RecordChange);
}

// Reaching the last record does not set Eof yet; only the call after it does. A loop that runs
// until Eof therefore handles the last record as well: with 3 records the third Next ends it. That
// call moves nothing and so notifies nobody.
void DataSet::Next()
{
    if (m_record + 1 < RecordCount()) {
        ++m_record;
        m_eof = false;
        m_bof = false;
        notify(Event::RecordChange);
    } else {
        m_eof = true;
        m_bof = IsEmpty();
    }
}

void DataSet::Prior()
{
    if (m_record > 0) {
        --m_record;
        m_eof = false;
        m_bof = false;
        notify(Event::RecordChange);
    } else {
        m_bof = true;
        m_eof = IsEmpty();
    }
}

void DataSet::MoveTo(int record)
{
    // The inner max keeps the upper bound at 0 on an empty data set; std::clamp requires that it
    // is not below the lower one.
    const int target = std::clamp(record, 0, std::max(0, RecordCount() - 1));
    const bool moved = target != m_record;
    m_record = target;
    m_bof = m_eof = IsEmpty();
    if (moved)
        notify(Event::RecordChange);
}

DataSet::Bookmark DataSet::GetBookmark() const
{
    return Bookmark{m_record, m_generation};
}

bool DataSet::GotoBookmark(const Bookmark &bookmark)
{
    if (!m_active || bookmark.generation != m_generation || bookmark.record >= RecordCount())
        return false;
    MoveTo(bookmark.record);
    return true;
}

void DataSet::DisableControls()
{
    ++m_disableCount;
}

void DataSet::EnableControls()
{
    // An EnableControls without a matching DisableControls is ignored, so the count cannot go
    // below 0.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_eventPending) {
        m_eventPending = false;
        // The kinds of the held-back events were not kept, so the widest one is sent: even a mere
        // record move arrives as DataSetChange.
        notify(Event::DataSetChange);
    }
}

int DataSet::AddListener(Listener listener)
{
    const int id = m_nextListener++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void DataSet::RemoveListener(int id)
{
    std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
}

QVariant DataSet::valueOf(const DataSetField &field, int record) const
{
    if (!m_active || record < 0 || record >= RecordCount())
        return QVariant();
    QVariant value;
    if (field.Calculated()) {
        if (field.m_column < 0 || field.m_column >= m_calculatedCount)
            return QVariant();
        value = m_calculated[size_t(record)][size_t(field.m_column)];
    } else {
        value = m_query.valueAt(record, field.m_column);
    }
    // Null is passed on before the conversions below, which would turn it into 0, False or an
    // empty text.
    if (value.isNull())
        return QVariant();
    switch (field.DataType()) {
    case db::FieldType::DateTime:
    case db::FieldType::Float:
        return value.toDouble();
    case db::FieldType::Integer:
    case db::FieldType::Smallint:
        return value.toInt();
    case db::FieldType::Boolean:
        return value.toBool();
    case db::FieldType::String:
        return value.toString();
    }
    return value;
}

void DataSet::notify(Event event)
{
    if (m_disableCount > 0) {
        m_eventPending = true;
        return;
    }
    // Listeners may add or remove listeners while they are called, so the loop runs over a copy.
    // One removed during the round still hears this event.
    const auto listeners = m_listeners;
    for (const auto &entry : listeners)
        entry.second(event);
}

DataSet::RecordScope::RecordScope(const DataSet &dataSet, int record)
    : m_dataSet(const_cast<DataSet &>(dataSet)), m_saved(dataSet.m_record)
{
    // Sets the record unchecked and leaves Bof and Eof alone; on a record outside the rows the
    // fields read as null. Scopes may be nested, as each puts back the record it found.
    m_dataSet.m_record = record;
}

DataSet::RecordScope::~RecordScope()
{
    m_dataSet.m_record = m_saved;
}
