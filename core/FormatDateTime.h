#pragma once

#include <QString>

// The class library's date-time patterns: d dd ddd dddd, m mm mmm mmmm (the month), yy yyyy,
// h hh, n nn (minutes), s ss, z zzz, text between ' or " taken as it is; "/" and ":" stay as
// they are. Day and month names are Dutch.
QString FormatDateTime(const QString &pattern, double t);

// A local date-time as the system writes it: its long time format, and its short date format
// followed by its long time format.
QString LongTimeText(double localTime);
QString DateTimeText(double localTime);
