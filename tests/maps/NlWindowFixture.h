#pragma once

#include "core/TElementsInfo.h"
#include "maps/TfrmKaartNlPresentatie.h"
#include "platform/report/PrintTarget.h"
#include "tests/maps/MapFilmFixture.h"
#include "tests/maps/RadarWindowFixture.h"
#include "tests/support/FakeMainFrame.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace filmtest {

// NL map windows, made as their opener makes them.
class NlWindow : public RadarWindows
{
protected:
    void SetUp() override
    {
        RadarWindows::SetUp();
        MapSettings::Block &nl = settings->GetMapSettings(TInit::Current)->Blocks[MapSettings::Nl];
        nl.FilmSpeed = 50;
        nl.ImageCount = 12;
        nl.PlaceIndex = 0;
        // Element 45 on the observation map.
        settings->GetMapSettings(TInit::Current)->ObsElementIndex = 2;
    }

    // The element catalogue of the database for the windows opened from now on.
    void withCatalogue() { m_catalogue = std::make_unique<TElementsInfo>(module, display); }

    // A window as the opener makes it, after its first load.
    TfrmKaartNlPresentatie *open(int kind)
    {
        const bool radar = kind == 21;
        const QString caption = radar        ? QStringLiteral("Neerslagbeelden NL")
                                : kind == 33 ? QStringLiteral("Toepassing zon")
                                             : QStringLiteral("Waarnemingen");
        RadarFilmContext services = context();
        services.Elements = m_catalogue.get();
        auto *w = new TfrmKaartNlPresentatie(m_frame, radar, kind, caption, &module,
                                             {&bitmap, master.get(), services});
        return shown(w, radar, int(m_windows.size()) + 1);
    }

    // Where the window's print puts the map on the PDF page, in its dots.
    static MapPrintLayout pdfLayout(TfrmKaartNlPresentatie *w)
    {
        const QRect page =
            PrintTarget::application().pageLayout().paintRectPixels(PrintTarget::PdfResolution);
        const QSize client = w->ScrollBox->viewport()->size();
        return MapPrintLayoutOf(page.width(), page.height(), client.width(), client.height());
    }
    // PDF points per dot of the print.
    static constexpr double kDot = 72.0 / PrintTarget::PdfResolution;

    static double shownTime(TfrmKaartNlPresentatie *w)
    {
        return w->Controller()->List->GetEntry(w->Controller()->FrameIndex)->FileTime;
    }

    const double last = at(2024, 5, 3, 11, 0);
    std::unique_ptr<TElementsInfo> m_catalogue;
};

struct Word
{
    double xMin, yMin, xMax;
};

// The words of a PDF with their boxes in points, as pdftotext finds them.
inline QList<Word> wordsOf(const QString &pdf, const QString &text)
{
    QProcess bbox;
    bbox.start("pdftotext", {"-bbox", pdf, "-"});
    bbox.waitForFinished();
    const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
    const QRegularExpression word(
        QStringLiteral(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">%1</word>)re")
            .arg(QRegularExpression::escape(text)));
    QList<Word> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << Word{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()};
    }
    return out;
}

} // namespace filmtest
