#pragma once

#include "maps/TRadarFilmWindow.h"
#include "platform/report/PrintTarget.h"
#include "tests/maps/MapFilmFixture.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/PdfFile.h"

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace filmtest {

// Radar-film windows on the generated database with the fake frame, printing to PDF; the
// windows a test opens go at its end.
class RadarWindows : public Film
{
protected:
    void SetUp() override
    {
        Film::SetUp();
        ASSERT_TRUE(m_pdf.isValid());
        PrintTarget::application().printToPdf(m_pdf.path());
    }

    void TearDown() override
    {
        for (QPointer<TRadarFilmWindow> &w : m_windows) {
            if (w) {
                w->Timer->stop();
                delete w.data();
            }
        }
        PrintTarget::application().useEnvironment();
        Film::TearDown();
    }

    // Shows a window just made as the frame does, with its number.
    template <typename W> W *shown(W *w, bool radar, int number)
    {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->SetRadarLayer(radar);
        m_windows << w;
        w->SetWindowNumber(number);
        w->UpdateCaption(2);
        w->show();
        QCoreApplication::sendPostedEvents(w);
        QCoreApplication::processEvents();
        return w;
    }

    testsupport::FakeMainFrame m_frame;
    QTemporaryDir m_pdf;
    QList<QPointer<TRadarFilmWindow>> m_windows;
};

// The first page as pdftoppm renders it, one pixel a point at 72.
inline QImage render(const QString &pdf, int dpi)
{
    const QString out = pdf + QStringLiteral(".render");
    QProcess ppm;
    ppm.start("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", pdf, out});
    ppm.waitForFinished();
    return QImage(out + QStringLiteral(".png"));
}

// Prints the window from its menu with three copies chosen: three pages, each of them whole.
inline void expectThreeCopies(TRadarFilmWindow *w, const QString &onEachPage)
{
    PrintOptions options;
    options.copies = 3;
    PrintTarget::application().presetOptions(options);
    w->Afdrukken->trigger();
    PrintTarget::application().presetOptions(PrintOptions{});
    testsupport::PdfFile pdf(PrintTarget::application().lastPdf());
    ASSERT_TRUE(pdf.exists());
    ASSERT_EQ(pdf.pageCount(), 3);
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(pdf.pageText(page).contains(onEachPage)) << page;
}

} // namespace filmtest
