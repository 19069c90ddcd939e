#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// A PDF read through poppler's pdfinfo and pdftotext.
class PdfFile
{
public:
    explicit PdfFile(const QString &path);

    bool exists() const;
    int pageCount() const;
    QString title() const;
    // pdfinfo's "Page size" line, such as "841.89 x 595.276 pts (A4)".
    QString pageSize() const;
    // The text of page n (from 1), in its physical layout.
    QString pageText(int page) const;
    QString text() const;

private:
    QString info(const QString &key) const;

    QString m_path;
};

} // namespace testsupport
