#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Windows-1252, the single-byte text of every stored file and record. Qt converts it only when
// built with ICU, so the 32 code points that differ from Latin-1 are mapped here.
namespace cp1252 {

QString decode(const char *bytes, qsizetype length);
inline QString decode(const QByteArray &bytes) { return decode(bytes.constData(), bytes.size()); }

// True when the byte's character is one that QString::trimmed() removes.
bool isSpace(char byte);

// Characters without a Windows-1252 byte become '?'.
QByteArray encode(const QString &text);
// The same bytes appended to what the array holds.
void append(QByteArray &bytes, QStringView text);

// True when every character of the text has a Windows-1252 byte.
bool canEncode(const QString &text);

} // namespace cp1252
