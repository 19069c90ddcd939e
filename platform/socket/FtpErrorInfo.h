#pragma once

#include <QString>

#include <cstdint>

// The error record the FTP and SMTP clients fill when something fails: the number, its text, where
// it came from and the step in which it was noticed.
struct FtpErrorInfo
{
    std::int32_t number = 0;
    QString description;
    QString source;
    QString procedure;

    void clear() { *this = FtpErrorInfo(); }
    bool isEmpty() const { return number == 0 && description.isEmpty(); }
};
