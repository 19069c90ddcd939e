/*
 * Builds a small but complete world for the NL map controller in the test's folder: overlays,
 * stations, a symbol, places, settings and a database. Film::SetUp writes the files first and then
 * makes the objects that read them, and controller() attaches those objects to a ViewPaintBox,
 * whose kept image the tests examine. Tests add their own frames with radar, observe or measured
 * before the controller loads. The fixture owns all shared objects and hands out plain pointers,
 * so a controller must not outlive it.
 */
#pragma once

#include "core/ProgramSettings.h"
#include "core/TCity.h"
#include "core/TInit.h"
#include "core/TMapMaster.h"
#include "core/TMemBitMap.h"
#include "core/TPaintBoxView.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/TwwSymbol.h"
#include "maps/TKaartNlController.h"
#include "platform/colour/ColorRef.h"
#include "tests/core/MapTestSupport.h"
#include "tests/core/WeatherDbFixture.h"
#include "tests/fixtures/CityFileWriter.h"
#include "tests/fixtures/OverlayWriter.h"
#include "tests/fixtures/RadarFileWriter.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/fixtures/SymbolBitmapWriter.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <memory>

namespace filmtest {

// A paint box of any size of which only the parent's client area, scrolled to a point, is
// kept: a zoomed map may be 17600 pixels wide.
class ViewPaintBox : public TPaintBoxView
{
public:
    explicit ViewPaintBox(QSize size)
        : m_size(size), m_parent(size), m_visible(size, QImage::Format_RGB32)
    {
        // A new QImage has undefined contents; white gives every test the same start.
        m_visible.fill(Qt::white);
    }
    QSize Size() const override { return m_size; }
    void SetSize(const QSize &size) override { m_size = size; }
    // Switching on takes the parent's size at once; switching off keeps the current size. A later
    // SetParent does not resize the box, so the parent's size has to be set first.
    void SetFillParent(bool on) override
    {
        m_fill = on;
        if (on)
            m_size = m_parent;
    }
    bool FillsParent() const override { return m_fill; }
    QSize ParentClientSize() const override { return m_parent; }
    QPoint VisibleTopLeft() const override { return m_topLeft; }
    void CopyImage(const QImage &image, const QRect &source, const QRect &target) override
    {
        QPainter painter(&m_visible);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The target is given in coordinates of the whole box and moved to the visible part: with
        // the top left at (1000, 0), column 1010 lands on column 10. What falls outside the kept
        // image is clipped.
        painter.drawImage(target.translated(-m_topLeft), image, source);
        ++Copies;
    }
    // Changes the reported size alone; the kept image stays as large as it was made.
    void SetParent(QSize size) { m_parent = size; }
    void SetTopLeft(QPoint p) { m_topLeft = p; }
    const QImage &Visible() const { return m_visible; }
    // Lets a test see whether something was drawn, even if the pixels came out the same.
    int Copies = 0;

private:
    QSize m_size, m_parent;
    QPoint m_topLeft;
    bool m_fill = false;
    QImage m_visible;
};

// The colours all differ, so a single pixel tells which part of the map was drawn there.
constexpr std::uint32_t kLand = colorref::make(0, 174, 0);
constexpr std::uint32_t kWater = colorref::make(70, 70, 255);
constexpr std::uint32_t kRail = colorref::make(98, 98, 98);
constexpr std::uint32_t kRoad = colorref::make(155, 78, 1);
constexpr std::uint32_t kBorder = colorref::make(128, 255, 128);
constexpr std::uint32_t kPlace = colorref::make(250, 250, 10);
constexpr std::uint32_t kLayer = colorref::make(200, 0, 40);
constexpr std::uint32_t kRadar = colorref::make(20, 30, 220);
constexpr int kRadarValue = 150;

// Map units of the NL overlay files.
constexpr OverlayWriter::Scale kNl{8, 6, -169, 630};
// For the road and rail files; they differ from the other overlays in the last value only.
constexpr OverlayWriter::Scale kNlRoads{8, 6, -169, 526};

// A weather database with radar files, stations, symbols, places, overlays and settings, and
// a controller on them with a 550 x 550 paint box.
class Film : public WeatherDb
{
protected:
    void SetUp() override
    {
        WeatherDb::SetUp();
        // Both folders must exist before the overlays are written and the settings are made.
        QDir(dir.path()).mkpath("init");
        QDir(dir.path()).mkpath("program/Overlays");
        writeOverlays();
        // Station 1 lies in the radar rain, station 2 outside it.
        ASSERT_TRUE(
            StationFileWriter::write(dir.filePath("NlStat.dat"),
                                     {{1, "Midden", 0, 0, 271, 121}, {2, "Kust", 0, 0, 150, 300}}));
        stations = std::make_unique<TStations>(dir.path());
        const QString symbolFolder = dir.filePath("WWsymbols");
        // One symbol is enough: 61 is the value that measured() stores for element 16.
        ASSERT_TRUE(SymbolBitmapWriter::writeStroke(symbolFolder,
                                                    SymbolBitmapWriter::weatherName(61), 16, 10));
        symbols = std::make_unique<TwwSymbol>(symbolFolder);
        // Place 0 at map point (179, 388), place 1 inside the rain at (200, 150).
        CityFileWriter::Record near{"P0", "  Dichtbij ", "", 200, 300};
        near.region = 65535;
        CityFileWriter::Record rain{"P1", "Regen", "", 221, 62};
        rain.region = 7;
        ASSERT_TRUE(CityFileWriter::write(dir.filePath("program/NlCity.dat"), {near, rain}));
        // Map points are the stored ones less 21 across and plus 88 down: (200, 300) gives (179,
        // 388) and (221, 62) gives (200, 150).
        places = std::make_unique<TCity>(dir.filePath("program"), "NlCity.dat", 1.0f, 1.0f);
        ASSERT_EQ(places->Count(), 2);

        settings = std::make_unique<TInit>(dir.filePath("init"), dir.path(), sysInfo, nullptr);
        settings->GetFetchSettings(TInit::Current)->OphNslInterval = 5;
        MapSettings::Block &nl = settings->GetMapSettings(TInit::Current)->Blocks[MapSettings::Nl];
        nl.Colours = {kLand, kWater, kBorder, kRoad, kRoad, kRail, kPlace, kLayer};
        // Every radar value starts without a colour and just kRadarValue gets one, so rain from
        // rainFile() shows as kRadar.
        nl.Palette.fill(NlNoColor);
        nl.Palette[kRadarValue] = kRadar;
        nl.ImageCount = 6;
        nl.ShowForecast = false;
        nl.DrawObsLayer = true;
        // The Germany and Great Britain overlays are not laid in.
        maptest::Boxes missing;
        // Comes last because it takes the settings and the overlay folder filled above.
        master = std::make_unique<TMapMaster>(dir.filePath("program"), settings.get());
    }

    void writeOverlays()
    {
        const QString folder = dir.filePath("program/Overlays/");
        // Takes the list by value, since it rewrites the polygons to the file's scale.
        const auto lines = [](const OverlayWriter::Scale &scale, QList<QPolygon> map) {
            for (QPolygon &p : map)
                p = scale.toFile(p);
            return OverlayWriter::polylines(map);
        };
        // A stroke of six pixels in the bottom right corner: the files exist with valid contents
        // but leave the rest of the map clear for pixel checks.
        const QPolygon far = QPolygon({QPoint(540, 540), QPoint(546, 540)});
        // A strip over the full height at columns 0 to 60; tests look for kWater there.
        const QPolygon water =
            QPolygon({QPoint(0, 0), QPoint(60, 0), QPoint(60, 550), QPoint(0, 550)});
        ASSERT_TRUE(OverlayWriter::write(folder + "NlWater.dat",
                                         OverlayWriter::polygons({kNl.toFile(water)})));
        for (const char *name : {"NlMapEx.dat", "NlRiver.dat", "NlBorders.dat"})
            ASSERT_TRUE(OverlayWriter::write(folder + name, lines(kNl, {far})));
        const QPolygon farRoad = QPolygon({QPoint(540, 20), QPoint(546, 20)});
        for (const char *name : {"NlRoads1.dat", "NlRoads2.dat"})
            ASSERT_TRUE(OverlayWriter::write(folder + name, lines(kNlRoads, {farRoad})));
        // The one long line among the overlays, at row 205 from column 100 to 400, so it crosses
        // the area of the rain.
        ASSERT_TRUE(OverlayWriter::write(
            folder + "NlRails.dat",
            lines(kNlRoads, {QPolygon({QPoint(100, 205), QPoint(400, 205)})})));
    }

    RadarFilmContext context()
    {
        return {settings.get(),
                &sysInfo,
                nullptr,
                places.get(),
                {stations.get(), symbols.get(), &display}};
    }

    std::unique_ptr<TKaartNlController> controller(int kind = 21, int element = 16)
    {
        // The defaults give the radar film with element 16. Box, bitmap and map master are
        // attached before the calls that set up scale and sizes.
        auto c = std::make_unique<TKaartNlController>(&module, kind, element, context());
        c->PaintBox = &box;
        c->MemBitMap = &bitmap;
        c->MapMaster = master.get();
        c->ApplyMapSettings();
        c->ResetScale();
        c->InitSizes();
        return c;
    }

    // A raster with rain of kRadarValue over cells 50 to 150 of both axes (map units about 118
    // to 320), shifted right by shift cells.
    static QByteArray rainFile(int shift = 0)
    {
        RadarFileWriter::Grid grid(RadarFileWriter::kRasterSide, RadarFileWriter::kRasterSide);
        // Both ends count, so the rain covers 101 rows and 101 columns; shift 2 moves it to
        // columns 52 to 152.
        for (int r = 50; r <= 150; ++r) {
            for (int c = 50 + shift; c <= 150 + shift; ++c)
                grid.at(c, r) = kRadarValue;
        }
        return RadarFileWriter::nlVersion2(grid, 0x5A);
    }

    // The file name is added without a separator, so the folder must end in one.
    QString radarFolder() { return module.FetchFileDefOf(24)->Folder; }

    // A radar row and its file; without a file name none is written.
    void radar(double time, int version, const QString &fileName, const QByteArray &bytes = {})
    {
        // A name without bytes gives a row whose file is not written. If the file cannot be
        // opened, the assertion leaves this helper before the row is inserted.
        if (!fileName.isEmpty() && !bytes.isEmpty()) {
            QDir().mkpath(radarFolder());
            QFile file(radarFolder() + fileName);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        insert("NlRadar", {"InsertTime", "FileTime", "VersionNo", "FileName"},
               {time, time, version, fileName});
    }

    void observe(const QString &table, int station, double dtg, int element, double value)
    {
        // The element number forms the column name, so 16 fills El16. It may not be 152 or 154, as
        // those columns are already in the list.
        insert(
            table,
            {"FileTime", "Station", "Dtg", "El152", "El154", QStringLiteral("El%1").arg(element)},
            {dtg, station, dtg, 1, 1, value});
    }

    // n measured frames 5 minutes apart ending at last, each with its file and observation.
    void measured(int n, double last)
    {
        // Frame 0 is the newest: with n = 3 the times are last, last - 5 and last - 10 minutes.
        // The shift runs 0, 1, 2, 0 and so on, so neighbouring frames have different images.
        for (int i = 0; i < n; ++i) {
            const double time = AddMinutes(last, -5 * i);
            radar(time, 100, QStringLiteral("m%1.dat").arg(i), rainFile(i % 3));
            observe("ObsRo", 1, time, 16, 61);
        }
    }

    // The clock's time; a test may set another before it makes its windows.
    double now = at(2024, 5, 3, 11, 2);
    // Asks for the member on each call, so a changed time is seen without making the object again.
    TSysInfo sysInfo{[this] { return now; }};
    ProgramSettings display;
    std::unique_ptr<TStations> stations;
    std::unique_ptr<TwwSymbol> symbols;
    std::unique_ptr<TCity> places;
    std::unique_ptr<TInit> settings;
    // Declared after the settings it points to, so it is destroyed before them.
    std::unique_ptr<TMapMaster> master;
    TMemBitMap bitmap{610, 610};
    ViewPaintBox box{QSize(550, 550)};
};

} // namespace filmtest
