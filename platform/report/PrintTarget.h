#pragma once

#include "platform/report/PrintOptions.h"

#include <QPageLayout>
#include <QString>

#include <memory>
#include <optional>

class QPrinter;

// Where prints go: the system's printers, or a PDF folder where every job becomes
// "print-<n>.pdf" (A4 at 600 dpi, the job's title as the document title) and no print or preview
// dialog is shown. The folder comes from TARVOLA_PRINT_PDF or from printToPdf().
class PrintTarget
{
public:
    static constexpr int PdfResolution = 600;

    // The application's target, read from the environment on first use.
    static PrintTarget &application();

    PrintTarget() = default;
    PrintTarget(const PrintTarget &) = delete;
    PrintTarget &operator=(const PrintTarget &) = delete;

    // The PDF folder of TARVOLA_PRINT_PDF when that is set, otherwise the printers.
    void useEnvironment();
    void printToPdf(const QString &folder);
    void printToPrinters();
    bool isPdf() const { return !m_pdfFolder.isEmpty(); }
    const QString &pdfFolder() const { return m_pdfFolder; }

    // On the PDF target, what the print dialog answers: options, or nothing for "cancelled".
    void presetOptions(const std::optional<PrintOptions> &options) { m_preset = options; }
    const std::optional<PrintOptions> &presetOptions() const { return m_preset; }

    // The paper and orientation of the target's printer.
    QPageLayout pageLayout() const;

    // A printer for one job: the default printer, or on the PDF target one that writes a new
    // file of the folder (the name is taken now).
    std::unique_ptr<QPrinter> createPrinter(const QString &title);

    // The PDF file written last; empty before the first.
    const QString &lastPdf() const { return m_lastPdf; }

private:
    QString nextPdfName() const;

    QString m_pdfFolder;
    std::optional<PrintOptions> m_preset = PrintOptions{};
    QString m_lastPdf;
};
