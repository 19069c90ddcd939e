#pragma once

#include "platform/db/FieldDef.h"
#include "platform/db/Result.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Query;
}

class DataSet;

// One field of a data set: a column of its query (persistent) or a value that the
// calculated-fields handler sets for every row (calculated). A calculated field may keep the
// field it is computed from as its tag.
class DataSetField
{
public:
    const QString &FieldName() const { return m_name; }
    db::FieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    bool Calculated() const { return m_calculated; }
    DataSetField *Tag() const { return m_tag; }
    DataSet &Owner() const { return *m_owner; }

    // Float and date-time patterns: "0.0", "#0.00", "ddd d mmm yyyy hh:nn"; empty gives the
    // general form.
    QString DisplayFormat;

    // Of the data set's current record; null when it has none.
    QVariant Value() const;
    bool IsNull() const;
    double AsFloat() const;
    int AsInteger() const;
    QString AsString() const;
    QString DisplayText() const;

    QVariant ValueAt(int record) const;
    QString DisplayTextAt(int record) const;

    // For calculated fields, inside the calculated-fields handler: the value of the record
    // being calculated.
    void SetValue(const QVariant &value);

    // The display text of a value of this field's type and format.
    QString Format(const QVariant &value) const;

private:
    friend class DataSet;
    DataSetField(DataSet *owner, const QString &name, db::FieldType type, int size, bool calculated,
                 DataSetField *tag);

    DataSet *m_owner;
    QString m_name;
    db::FieldType m_type;
    int m_size;
    bool m_calculated;
    DataSetField *m_tag;
    int m_column = -1; // the query's column, or the index among the calculated values
};

// A query seen through the fields its user defines, with a current record, bookmarks and the
// notifications that keep grids on it up to date. The query's rows are read once when it
// opens; every calculated field gets its value then, row by row.
class DataSet
{
public:
    enum class Event {
        DataSetChange, // opened, closed or refilled
        RecordChange,  // the current record moved
        Destroyed,
    };
    using Listener = std::function<void(Event)>;

    struct Bookmark
    {
        int record = 0;
        quint64 generation = 0;
    };

    // The query stays the caller's and must outlive the data set.
    explicit DataSet(db::Query &query);
    ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    db::Query &Query() const { return m_query; }

    // Fields are defined while the data set is closed; a persistent field reads the query's
    // column of the same name.
    DataSetField &AddField(const QString &name, db::FieldType type, int size = 0,
                           const QString &displayFormat = QString());
    DataSetField &AddCalculatedField(const QString &name, db::FieldType type, int size,
                                     DataSetField *tag = nullptr);
    void ClearFields();
    int FieldCount() const { return int(m_fields.size()); }
    DataSetField *Fields(int index) const;
    // Compared without regard to case; null when there is none.
    DataSetField *FindField(const QString &name) const;

    // Called for every record when the data set opens, with the data set on that record.
    std::function<void(DataSet &)> OnCalcFields;

    // Runs the query unless it is open already, reads its rows and calculates every record;
    // fails when the query fails or lacks a column of a persistent field.
    db::Result Open();
    void Close();
    bool Active() const { return m_active; }

    int RecordCount() const;
    // 0-based; 0 on an empty data set.
    int RecNo() const { return m_record; }
    bool IsEmpty() const { return RecordCount() == 0; }
    // Next on the last record sets Eof and stays; Prior on the first sets Bof and stays.
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves to the record, held to the records there are.
    void MoveTo(int record);

    Bookmark GetBookmark() const;
    // False when the data set has been opened again since the bookmark was taken.
    bool GotoBookmark(const Bookmark &bookmark);

    // Nested; while disabled no listener hears anything, and the last EnableControls tells
    // them once that the data set changed, when anything happened meanwhile.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    int AddListener(Listener listener);
    void RemoveListener(int id);

    // Puts the data set on a record for the time of a drawing or a calculation without telling
    // anyone, as a grid does while it paints each row.
    class RecordScope
    {
    public:
        RecordScope(const DataSet &dataSet, int record);
        ~RecordScope();
        RecordScope(const RecordScope &) = delete;
        RecordScope &operator=(const RecordScope &) = delete;

    private:
        DataSet &m_dataSet;
        int m_saved;
    };

private:
    friend class DataSetField;

    QVariant valueOf(const DataSetField &field, int record) const;
    void notify(Event event);

    db::Query &m_query;
    std::vector<std::unique_ptr<DataSetField>> m_fields;
    std::vector<std::vector<QVariant>> m_calculated; // [record][calculated field]
    int m_calculatedCount = 0;
    bool m_active = false;
    bool m_calculating = false;
    int m_record = 0;
    bool m_eof = true;
    bool m_bof = true;
    quint64 m_generation = 0;
    int m_disableCount = 0;
    bool m_eventPending = false;
    int m_nextListener = 1;
    std::vector<std::pair<int, Listener>> m_listeners;
};
