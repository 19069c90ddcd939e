#pragma once

#include <QString>

namespace report {

// The rows a report's detail band runs over, read through a cursor; a field is shown as its
// display text.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QString displayText(const QString &field) const = 0;
};

} // namespace report
