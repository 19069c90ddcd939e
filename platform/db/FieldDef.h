#pragma once

#include <QString>

namespace db {

// The field types of the tables. Stored as: DateTime a REAL day count since 1899-12-30,
// Integer and Smallint an INTEGER within their 32- or 16-bit range, Float a REAL, Boolean an
// INTEGER 0 or 1, String a TEXT of at most size characters.
enum class FieldType { DateTime, Integer, Smallint, Float, Boolean, String };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Integer;
    int size = 0; // characters, for String only
};

} // namespace db
