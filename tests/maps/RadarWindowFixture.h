#pragma once

#include "maps/TRadarFilmWindow.h"
#include "platform/report/PrintTarget.h"
#include "tests/maps/MapFilmFixture.h"
#include "tests/support/FakeMainFrame.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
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

} // namespace filmtest
