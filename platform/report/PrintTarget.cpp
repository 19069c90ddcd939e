/*
 * Decides whether a job's printer is the system's default or a PDF writer, and makes that printer.
 * The PDF folder doubles as the switch: while m_pdfFolder is empty, prints go to the printers.
 * Each PDF printer gets its file name from a scan of the folder at the moment it is created.
 */
#include "platform/report/PrintTarget.h"

#include <QDir>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

// Created and configured once, on the first call, and never deleted, so references to it stay
// valid until the program ends.
PrintTarget &PrintTarget::application()
{
    static PrintTarget *target = [] {
        auto *t = new PrintTarget;
        t->useEnvironment();
        return t;
    }();
    return *target;
}

void PrintTarget::useEnvironment()
{
    const QString folder = qEnvironmentVariable("TARVOLA_PRINT_PDF");
    if (folder.isEmpty())
        printToPrinters();
    else
        printToPdf(folder);
}

void PrintTarget::printToPdf(const QString &folder)
{
    m_pdfFolder = folder;
    QDir().mkpath(folder);
}

void PrintTarget::printToPrinters()
{
    m_pdfFolder.clear();
}

QPageLayout PrintTarget::pageLayout() const
{
    if (isPdf())
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    return printer.pageLayout();
}

std::unique_ptr<QPrinter> PrintTarget::createPrinter(const QString &title)
{
    std::unique_ptr<QPrinter> printer;
    if (isPdf()) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(PdfResolution);
        printer->setPageLayout(pageLayout());
        m_lastPdf = nextPdfName();
        printer->setOutputFileName(m_lastPdf);
    } else {
        printer =
            std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    }
    printer->setDocName(title);
    return printer;
}

// One past the highest number in the folder, so that nothing earlier is overwritten.
QString PrintTarget::nextPdfName() const
{
    static const QRegularExpression name(QStringLiteral("^print-(\\d+)\\.pdf$"));
    int highest = 0;
    const QDir folder(m_pdfFolder);
    for (const QString &file : folder.entryList({QStringLiteral("print-*.pdf")}, QDir::Files)) {
        // The number is compared as a number and gaps are not filled: print-2.pdf and print-10.pdf
        // lead to print-11.pdf. Names without a plain number are passed over.
        const auto match = name.match(file);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    return folder.filePath(QStringLiteral("print-%1.pdf").arg(highest + 1));
}
