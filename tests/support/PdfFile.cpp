/*
 * Each question about the PDF starts a command line tool afresh and reads its standard output;
 * nothing is cached between calls. The properties go through info(), the text straight through
 * run().
 */
#include "tests/support/PdfFile.h"

#include <QFileInfo>
#include <QProcess>

namespace testsupport {
namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start or takes over 30 seconds yields an empty string, which
    // pageCount() turns into 0.
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

PdfFile::PdfFile(const QString &path) : m_path(path) {}

bool PdfFile::exists() const
{
    return QFileInfo(m_path).isFile();
}

QString PdfFile::info(const QString &key) const
{
    const QStringList lines = run(QStringLiteral("pdfinfo"), {m_path}).split(QLatin1Char('\n'));
    // The colon belongs to the match: for key "Pages", the line "Pages: 3" gives "3".
    for (const QString &line : lines)
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    return QString();
}

int PdfFile::pageCount() const
{
    return info(QStringLiteral("Pages")).toInt();
}

QString PdfFile::title() const
{
    return info(QStringLiteral("Title"));
}

QString PdfFile::pageSize() const
{
    return info(QStringLiteral("Page size"));
}

QString PdfFile::pageText(int page) const
{
    // The same number as first and last page limits the output to that page; the final "-" sends
    // it to standard output.
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), m_path, QStringLiteral("-")});
}

QString PdfFile::text() const
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), m_path, QStringLiteral("-")});
}

} // namespace testsupport
