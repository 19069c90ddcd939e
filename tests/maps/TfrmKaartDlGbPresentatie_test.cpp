// The Germany and Great Britain radar-film windows on a generated weather database with the
// fake frame: opening, the menu, the settings of their own block, the observation layer, the
// settings message and printing.
#include "maps/TfrmKaartDlPresentatie.h"
#include "maps/TfrmKaartGbPresentatie.h"
#include "maps/TfrmKaartNlPresentatie.h"

#include "core/widgets/TChildWindow.h"
#include "platform/messages/PostedMessage.h"
#include "platform/report/PrintTarget.h"
#include "tests/maps/MapFilmFixture.h"
#include "tests/maps/RadarWindowFixture.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace filmtest;
using testsupport::FakeMainFrame;

TEST(ClassPrintLayout, TheExampleAndAFractionOnACoarseDevice)
{
    const ClassPrintLayout page = ClassPrintLayoutOf(4800, 550, 550);
    EXPECT_EQ(page.Map.Scale, 8);
    EXPECT_EQ(QRect(QPoint(page.Map.Left, page.Map.Top), QPoint(page.Map.Right, page.Map.Bottom)),
              QRect(QPoint(200, 400), QPoint(4600, 4800)));
    for (int i = 0; i < 6; ++i) {
        const QRect box = page.Boxes[std::size_t(i)];
        EXPECT_EQ(box.left(), 200 + 400 * i);
        EXPECT_EQ(box.left() + box.width(), 500 + 400 * i);
        EXPECT_EQ(box.top(), 4900);
        EXPECT_EQ(box.top() + box.height(), 5000);
        EXPECT_EQ(page.Labels[std::size_t(i)], QPoint(200 + 400 * i, 5000));
    }
    EXPECT_EQ(page.Map.TextTop, 5000);

    // The Great Britain map is taller: the boxes follow its bottom.
    const ClassPrintLayout gb = ClassPrintLayoutOf(4800, 550, 610);
    EXPECT_EQ(gb.Map.Bottom, 400 + 610 * 8);
    EXPECT_EQ(gb.Boxes[0].top(), gb.Map.Bottom + 100);

    // (1000 - 400) div 700 is 0: the map takes 600 / 700 of a dot per pixel.
    const ClassPrintLayout coarse = ClassPrintLayoutOf(1000, 700, 700);
    EXPECT_NEAR(coarse.Map.Scale, 600.0 / 700.0, 1e-9);
    EXPECT_EQ(coarse.Map.Bottom - coarse.Map.Top, 600);
    EXPECT_EQ(coarse.Map.Right, 800);
}

class CountryWindow : public RadarWindows
{
protected:
    void SetUp() override
    {
        RadarWindows::SetUp();
        for (MapSettings::Map m : {MapSettings::Nl, MapSettings::Dl, MapSettings::Gb}) {
            MapSettings::Block &b = block(m);
            b.FilmSpeed = 50;
            b.ImageCount = 6;
            b.ShowForecast = false;
            b.PlaceIndex = 0;
            b.DrawObsLayer = false;
        }
        // One place on each country's map, the first the settings go to.
        ASSERT_TRUE(CityFileWriter::write(dir.filePath("program/DlCity.dat"),
                                          {{"D0", "Kassel", "", 260, 250}}));
        ASSERT_TRUE(CityFileWriter::write(dir.filePath("program/GbCity.dat"),
                                          {{"G0", "York", "", 300, 380}}));
        dlPlaces = std::make_unique<TCity>(dir.filePath("program"), "DlCity.dat", 1.0f, 1.0f);
        gbPlaces = std::make_unique<TCity>(dir.filePath("program"), "GbCity.dat", 1.0f, 1.0f);
    }

    MapSettings::Block &block(MapSettings::Map m)
    {
        return settings->GetMapSettings(TInit::Current)->Blocks[std::size_t(m)];
    }

    // n measured frames of a country 5 minutes apart ending at last, with observations.
    void frames(bool gb, int n)
    {
        const QString folder = module.FetchFileDefOf(gb ? 26 : 25)->Folder;
        QDir().mkpath(folder);
        for (int i = 0; i < n; ++i) {
            const double time = AddMinutes(last, -5 * i);
            const QString name = QStringLiteral("c%1.dat").arg(i);
            QFile file(folder + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(gb ? RadarFileWriter::gb(i, false) : RadarFileWriter::dl(i, false));
            insert(gb ? "GbRadar" : "DlRadar", {"InsertTime", "FileTime", "VersionNo", "FileName"},
                   {time, time, 100, name});
            if (!gb)
                observe("ObsLo", 1, time, 16, 61);
        }
    }

    template <typename W> W *open(const QString &caption, const TCity *places = nullptr)
    {
        RadarFilmContext c = context();
        if (places)
            c.Places = places;
        auto *w = new W(m_frame, true, 21, caption, &module, {&bitmap, master.get(), c});
        return shown(w, true, 1);
    }
    TfrmKaartDlPresentatie *openDl()
    {
        return open<TfrmKaartDlPresentatie>("Neerslagbeelden D", dlPlaces.get());
    }
    TfrmKaartGbPresentatie *openGb()
    {
        return open<TfrmKaartGbPresentatie>("Neerslagbeelden GB", gbPlaces.get());
    }

    const double last = at(2024, 5, 3, 11, 0);
    std::unique_ptr<TCity> dlPlaces, gbPlaces;
};

QStringList entryTexts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

TEST_F(CountryWindow, BothOpenAtTheirBaseSizeUnzoomedAndPlaying)
{
    frames(false, 6);
    frames(true, 6);
    TfrmKaartDlPresentatie *dl = openDl();
    TfrmKaartGbPresentatie *gb = openGb();
    struct Case
    {
        TRadarFilmWindow *w;
        const char *prefix;
        QSize size;
        ChildWindowClass windowClass;
        float zoomX, zoomFactor;
        int count;
    };
    const Case cases[] = {
        {dl, "KaartDl", QSize(550, 550), ChildWindowClass::MapDl, dl->Controller()->ZoomX,
         dl->Controller()->ZoomFactor, dl->Controller()->Count()},
        {gb, "KaartGb", QSize(550, 610), ChildWindowClass::MapGb, gb->Controller()->ZoomX,
         gb->Controller()->ZoomFactor, gb->Controller()->Count()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix);
        const QString prefix = QLatin1String(c.prefix);
        EXPECT_EQ(c.w->PaintBox->size(), c.size);
        EXPECT_EQ(c.w->ClientSize(), c.size);
        EXPECT_EQ(c.w->PaintBox->objectName(), prefix + "PresentatiePaintBox");
        EXPECT_EQ(c.w->WindowClass(), c.windowClass);
        EXPECT_EQ(c.w->PresentationType(), 21);
        auto *tree = c.w->findChild<QWidget *>(prefix + "TreePanel");
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(tree->isHidden());
        EXPECT_EQ(tree->width(), 0);
        EXPECT_EQ(c.zoomX, 1.0f);
        EXPECT_EQ(c.zoomFactor, 1.0f);
        EXPECT_EQ(c.count, 6);
        EXPECT_TRUE(c.w->Timer->isActive());
        EXPECT_TRUE(c.w->AutoUpdate);
        EXPECT_FALSE(c.w->PaintBox->Composed().isNull());
        EXPECT_TRUE(c.w->windowTitle().endsWith(":00 vrijdag 3 mei 2024) ") ||
                    c.w->windowTitle().contains("2024"))
            << c.w->windowTitle().toStdString();

        const QStringList entries = entryTexts(c.w->PopupMenu);
        for (const char *absent : {"Datum", "Zon op", "Zon onder", "&Weerselementen"})
            EXPECT_FALSE(entries.contains(QLatin1String(absent))) << absent;
        for (const QAction *a : c.w->PopupMenu->actions())
            EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
        auto *overlays = c.w->findChild<QMenu *>(prefix + "PresentatieOverlaysMenu");
        ASSERT_NE(overlays, nullptr);
        EXPECT_EQ(entryTexts(overlays),
                  QStringList({"10 km grid", "25 km grid", "Waarnemingen", "Wegen", "Spoor"}));
        EXPECT_NE(c.w->findChild<QAction *>(prefix + "PresentatieShowWeersymbolen"), nullptr);
    }
    dl->Timer->stop();
    gb->Timer->stop();
    testsupport::keepScreenshot(dl, "dl-radar-film");
    testsupport::keepScreenshot(gb, "gb-radar-film");
}

TEST_F(CountryWindow, EachWindowTakesTheFilmSpeedOfItsOwnBlock)
{
    auto *nl = open<TfrmKaartNlPresentatie>("Neerslagbeelden NL");
    TfrmKaartDlPresentatie *dl = openDl();
    TfrmKaartGbPresentatie *gb = openGb();
    const auto intervals = [&] {
        return std::vector<int>{nl->BaseFilmInterval, dl->BaseFilmInterval, gb->BaseFilmInterval};
    };
    const std::vector<int> before = intervals();
    EXPECT_EQ(before[0], before[1]);
    EXPECT_EQ(before[1], before[2]);
    const auto apply = [&] {
        for (TRadarFilmWindow *w : std::initializer_list<TRadarFilmWindow *>{nl, dl, gb})
            w->ApplyMapSettings(1);
    };
    block(MapSettings::Dl).FilmSpeed = 10;
    apply();
    std::vector<int> after = intervals();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], TSysInfo::FilmInterval(10));
    EXPECT_EQ(dl->Timer->interval(), TSysInfo::FilmInterval(10));
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);

    block(MapSettings::Nl).FilmSpeed = 90;
    apply();
    after = intervals();
    EXPECT_EQ(after[0], TSysInfo::FilmInterval(90));
    EXPECT_EQ(after[1], TSysInfo::FilmInterval(10));
    EXPECT_EQ(after[2], before[2]);

    // The check marks come from the same block.
    block(MapSettings::Gb).DrawRoads = true;
    block(MapSettings::Gb).DrawObsLayer = true;
    apply();
    EXPECT_TRUE(gb->ShowWegen->isChecked());
    EXPECT_TRUE(gb->ShowWeersymbolen->isChecked());
    EXPECT_TRUE(gb->Controller()->ShowRoads);
    EXPECT_FALSE(dl->ShowWegen->isChecked());
}

TEST_F(CountryWindow, WaarnemingenSwitchesTheObservationLayer)
{
    frames(false, 3);
    TfrmKaartDlPresentatie *dl = openDl();
    dl->Timer->stop();
    ASSERT_FALSE(dl->Controller()->ShowSymbols);
    ASSERT_NE(dl->Controller()->List->GetEntry(dl->Controller()->FrameIndex)->Layer, nullptr);
    dl->DrawCurrentFrame();
    const QImage without = dl->PaintBox->Composed();
    dl->ShowWeersymbolen->trigger();
    EXPECT_TRUE(dl->ShowWeersymbolen->isChecked());
    EXPECT_TRUE(dl->Controller()->ShowSymbols);
    const QImage with = dl->PaintBox->Composed();
    EXPECT_NE(with, without);
    dl->ShowWeersymbolen->trigger();
    EXPECT_FALSE(dl->ShowWeersymbolen->isChecked());
    EXPECT_FALSE(dl->Controller()->ShowSymbols);
    EXPECT_EQ(dl->PaintBox->Composed(), without);
}

TEST_F(CountryWindow, TheSettingsMessageReloadsNothing)
{
    frames(false, 3);
    frames(true, 3);
    TfrmKaartDlPresentatie *dl = openDl();
    TfrmKaartGbPresentatie *gb = openGb();
    const auto *dlFirst = dl->Controller()->List->GetEntry(0);
    const auto *gbFirst = gb->Controller()->List->GetEntry(0);
    // Frames that a reload would take in.
    block(MapSettings::Dl).ImageCount = 6;
    block(MapSettings::Gb).ImageCount = 6;
    frames(false, 5);
    frames(true, 5);
    postMessage(dl, TChildWindow::WM_SETTINGS_CHANGED);
    postMessage(gb, TChildWindow::WM_SETTINGS_CHANGED);
    dl->SettingsChanged();
    gb->SettingsChanged();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(dl->Controller()->Count(), 3);
    EXPECT_EQ(gb->Controller()->Count(), 3);
    EXPECT_EQ(dl->Controller()->List->GetEntry(0), dlFirst);
    EXPECT_EQ(gb->Controller()->List->GetEntry(0), gbFirst);
}

struct Word
{
    double xMin, yMin, xMax;
};

QList<Word> wordsOf(const QString &pdf, const QString &text)
{
    QProcess bbox;
    bbox.start("pdftotext", {"-bbox", pdf, "-"});
    bbox.waitForFinished();
    const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
    const QRegularExpression word(
        QStringLiteral(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">%1</word>)re")
            .arg(QRegularExpression::escape(text.toHtmlEscaped())));
    QList<Word> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << Word{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()};
    }
    return out;
}

TEST_F(CountryWindow, PrintShowsTheClassLabelsUnitAndTimeAsTitle)
{
    frames(false, 2);
    frames(true, 2);
    struct Case
    {
        TRadarFilmWindow *w;
        QStringList labels;
    };
    // Class i + 1 in its own colour in both countries.
    const QRgb colours[6] = {0xFF1020E0, 0xFF20C040, 0xFFE0D010,
                             0xFF8040A0, 0xFF00C0C0, 0xFF602000};
    for (MapSettings::Map m : {MapSettings::Dl, MapSettings::Gb})
        for (int i = 0; i < 6; ++i)
            block(m).Palette[std::size_t(i + 1)] =
                colorref::make(qRed(colours[i]), qGreen(colours[i]), qBlue(colours[i]));
    TfrmKaartDlPresentatie *dl = openDl();
    TfrmKaartGbPresentatie *gb = openGb();
    const Case cases[] = {
        {dl, {"0.1 - 0.4", "0.4 - 2.0", "2.0 - 8.0", "8.0 - 35", "35 - 150", "> 150"}},
        {gb, {"0.125 - 1.0", "1.0 - 4.0", "4.0 - 8.0", "8.0 - 16", "16 - 32", "> 32"}},
    };
    QString previous;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.labels.last().toStdString());
        c.w->Timer->stop();
        c.w->NieuwstebeeldClick();
        c.w->Print();
        const QString path = PrintTarget::application().lastPdf();
        ASSERT_NE(path, previous);
        previous = path;
        testsupport::PdfFile pdf(path);
        ASSERT_TRUE(pdf.exists());
        EXPECT_EQ(pdf.pageCount(), 1);
        const QString text = pdf.text();
        qsizetype at = 0;
        for (const QString &label : c.labels) {
            const qsizetype found = text.indexOf(label, at);
            EXPECT_GE(found, at) << label.toStdString() << "\n" << text.toStdString();
            at = std::max(at, found);
        }
        const QRegularExpression unit(QRegularExpression::escape(c.labels.last()) +
                                      QStringLiteral("\\s+mm/uur"));
        EXPECT_TRUE(text.contains(unit)) << text.toStdString();
        EXPECT_EQ(pdf.title(), "11:00 vrijdag 3 mei 2024");
        EXPECT_TRUE(text.contains("11:00 vrijdag 3 mei 2024"));

        // Where the labels, the time and the boxes' colours are on the page.
        const QRect page =
            PrintTarget::application().pageLayout().paintRectPixels(PrintTarget::PdfResolution);
        const QSize client = c.w->ClientSize();
        const ClassPrintLayout layout =
            ClassPrintLayoutOf(page.width(), client.width(), client.height());
        const double dot = 72.0 / PrintTarget::PdfResolution;
        // Great Britain's first label reaches the second, which pdftotext then reads as one
        // word with it: those two are not looked for.
        const int from = c.w == gb ? 2 : 0;
        for (int i = from; i < 6; ++i) {
            const QString first = c.labels[i].section(' ', 0, 0);
            bool placed = false;
            for (const Word &word : wordsOf(path, first))
                placed = placed ||
                         (std::abs(word.xMin - layout.Labels[std::size_t(i)].x() * dot) < 1.0 &&
                          std::abs(word.yMin - layout.Labels[std::size_t(i)].y() * dot) < 1.0);
            EXPECT_TRUE(placed) << first.toStdString();
        }
        const QList<Word> year = wordsOf(path, "2024");
        ASSERT_FALSE(year.isEmpty());
        EXPECT_NEAR(year.last().xMax, layout.Map.Right * dot, 1.0);
        EXPECT_NEAR(year.last().yMin, layout.Map.TextTop * dot, 1.0);
        const QImage rendered = render(path, 72);
        ASSERT_FALSE(rendered.isNull());
        for (int i = 0; i < 6; ++i) {
            const QPoint centre = layout.Boxes[std::size_t(i)].center();
            const QColor shown = rendered.pixelColor(int(centre.x() * dot), int(centre.y() * dot));
            EXPECT_EQ(shown, QColor(colours[i])) << i;
        }
    }
}

TEST_F(CountryWindow, PrintHasAPageForEachCopyChosen)
{
    frames(false, 2);
    frames(true, 2);
    for (TRadarFilmWindow *w :
         {static_cast<TRadarFilmWindow *>(openDl()), static_cast<TRadarFilmWindow *>(openGb())}) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->Timer->stop();
        w->Nieuwstebeeld->trigger();
        expectThreeCopies(w, "mm/uur");
    }
}

} // namespace
