/*
 * Loads one film of pictures from a database table into a list, newest at index 0, and steps
 * through, paints, zooms and trims it. Rows become entries in loadRows, reached through
 * LoadFromDatabase for a whole load and through LoadNewerImages for additions; Paint and PaintTo
 * both end in PaintPicture. A load lets waiting events run between rows, so other methods can be
 * entered halfway through it; Busy makes the stepping, trimming and loading methods return at once
 * then. A whole load does not empty the list first, so the methods that load anew call TrimList(0)
 * before LoadList.
 */
#include "core/TJpgController.h"

#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/Standard.h"
#include "core/TInit.h"
#include "core/TNimbarDbModule.h"
#include "core/TPaintBoxView.h"
#include "core/TSysInfo.h"
#include "platform/db/Query.h"
#include "platform/files/FileHelpers.h"

#include <QPainter>
#include <QRect>
#include <QString>
#include <QVariant>

#include <cmath>

namespace {

constexpr QRgb kEmptyColour = 0xFFC0C0C0;
constexpr double kZoomLimit = 4000;

// The window's factors (1.2) are decimals that a float cannot hold; taken as those decimals a
// step in and a step out cancel, and the sizes come out as whole as they should.
double asDecimal(float factor)
{
    // 1.2f widens to about 1.20000005; rounding to six decimals brings back 1.2, so a width of 600
    // grows to 720 and shrinks to 600 again.
    return std::round(double(factor) * 1e6) / 1e6;
}

// Truncated toward zero, but not below a whole number that rounding error just misses.
int truncated(double value)
{
    // A product of 719.99999999 gives 720 instead of 719. The nudge follows the sign of the value,
    // so negative focus points are treated alike.
    return int(std::trunc(value + (value < 0 ? -1e-7 : 1e-7)));
}

} // namespace

TJpgController::TJpgController(TNimbarDbModule *module, std::int32_t type, const TSysInfo &sysInfo,
                               TInit *settings)
    : Module(module), Images(std::make_unique<ImageList>()), Type(type), m_sysInfo(sysInfo),
      m_settings(settings)
{
    if (Module)
        Query = Module->CreateQuery();
    const double now = m_sysInfo.Now();
    PeriodTime = TruncToMinuteStep(now, 60).value_or(now);
}

TJpgController::~TJpgController()
{
    // A load cannot be running here: the window waits for it (AbortLoad) before it closes.
    Busy = false;
    // TrimList returns without freeing anything while Busy, which is why the flag is cleared
    // first, and it works on Images, so the list itself goes afterwards.
    TrimList(0);
    Images.reset();
    if (Query)
        Query->close();
}

// ResetZoom goes back to what is stored here, so this must run once the paint box has its unzoomed
// size; until then the stored size is 0 by 0.
void TJpgController::StoreInitialView()
{
    if (!PaintBox)
        return;
    InitialWidth = PaintBox->Width();
    InitialHeight = PaintBox->Height();
    InitialScaleX = ScaleX;
    InitialScaleY = ScaleY;
    InitialCenterX = InitialWidth / 2;
    InitialCenterY = InitialHeight / 2;
    CenterX = InitialCenterX;
    CenterY = InitialCenterY;
}

void TJpgController::SetScaleFromSize(int width, int height)
{
    // 0.0015625 is 1/640, so a box of 640 by 350 has scale 1 in both directions and one of 1280 by
    // 700 has scale 2.
    ScaleX = float(width) * 0.0015625f;
    ScaleY = float(height) / 350.0f;
}

bool TJpgController::ZoomIn(float factor)
{
    if (Stretched || !PaintBox)
        return false;
    const double f = asDecimal(factor);
    const int width = PaintBox->Width();
    const int height = PaintBox->Height();
    // With a factor of 1.2 a width of 3300 may still grow to 3960, but 3400 would become 4080 and
    // is refused before anything has changed.
    if (width * f >= kZoomLimit || height * f >= kZoomLimit)
        return false;
    PaintBox->SetSize(QSize(truncated(width * f), truncated(height * f)));
    CenterX = truncated(CenterX * f);
    CenterY = truncated(CenterY * f);
    return true;
}

bool TJpgController::ZoomOut(float factor)
{
    if (Stretched || !PaintBox || factor <= 0)
        return false;
    const double f = asDecimal(factor);
    const int width = PaintBox->Width();
    const int height = PaintBox->Height();
    // On a screen 1920 wide the limit is 480: with a factor of 1.2 a width of 600 may shrink to
    // 500, while 570 would give 475 and is refused.
    if (!(width / f > m_sysInfo.ScreenWidth() / 4))
        return false;
    PaintBox->SetSize(QSize(truncated(width / f), truncated(height / f)));
    CenterX = truncated(CenterX / f);
    CenterY = truncated(CenterY / f);
    return true;
}

void TJpgController::ResetZoom()
{
    if (Stretched)
        return;
    if (PaintBox)
        PaintBox->SetSize(QSize(InitialWidth, InitialHeight));
    CenterX = InitialCenterX;
    CenterY = InitialCenterY;
    ScaleX = InitialScaleX;
    ScaleY = InitialScaleY;
}

void TJpgController::SetStretched(bool on)
{
    if (on) {
        // ResetZoom does nothing while Stretched is set, so it has to run before the flag goes on
        // here, and after it goes off in the other branch.
        ResetZoom();
        Stretched = true;
        if (PaintBox) {
            PaintBox->SetFillParent(true);
            SetScaleFromSize(PaintBox->Width(), PaintBox->Height());
        }
    } else {
        Stretched = false;
        if (PaintBox)
            PaintBox->SetFillParent(false);
        ResetZoom();
    }
}

bool TJpgController::PaintPicture(QPainter &canvas, const QRect &rect, int index, double &fileTime,
                                  std::int32_t &versionNo)
{
    if (!Images)
        return false;
    const ImageList::Entry *entry = Images->GetEntry(index);
    if (entry && entry->Picture) {
        fileTime = entry->FileTime;
        versionNo = entry->VersionNo;
        entry->Picture->Draw(canvas, rect);
        return true;
    }
    // Without a picture fileTime and versionNo keep the values the caller passed in; only the
    // result tells that they were not filled.
    canvas.fillRect(rect, QColor::fromRgb(kEmptyColour));
    return false;
}

bool TJpgController::Paint(double &fileTime, std::int32_t &versionNo)
{
    if (!Images || !PaintBox)
        return false;
    // A zoomed paint box can be many times the window: only what shows is drawn.
    const QRect whole(QPoint(0, 0), PaintBox->Size());
    const QRect visible =
        QRect(PaintBox->VisibleTopLeft(), PaintBox->ParentClientSize()).intersected(whole);
    // An image of no size cannot be painted on, so a box that is wholly out of sight gets one
    // pixel; PaintPicture then still delivers the time, the version and the result.
    QImage part(visible.isEmpty() ? QSize(1, 1) : visible.size(), QImage::Format_RGB32);
    bool painted = false;
    {
        // The block ends the painter before the image is copied out. The shift lets PaintPicture
        // stretch over the whole box while only the visible part lands in the image: with the view
        // scrolled to (300, 200), that box pixel falls on (0, 0).
        QPainter painter(&part);
        painter.translate(-visible.topLeft());
        painted = PaintPicture(painter, whole, Index, fileTime, versionNo);
    }
    if (!visible.isEmpty())
        PaintBox->CopyImage(part, part.rect(), visible);
    return painted;
}

bool TJpgController::PaintTo(QPainter &canvas, const QRect &rect, double &fileTime,
                             std::int32_t &versionNo)
{
    return PaintPicture(canvas, rect, Index, fileTime, versionNo);
}

int TJpgController::Count() const
{
    // -1 means there is no list at all, 0 an empty one; callers test for <= 0 to catch both.
    return Images ? Images->Count() : -1;
}

bool TJpgController::LoadList()
{
    if (!Module)
        return false;
    LoadFromDatabase();
    if (Count() <= 0)
        return false;
    // Set only after pictures were found, and not cleared when a later load finds none, so Reload
    // and SetPeriod keep trying after an empty result.
    Loaded = true;
    Index = Count() - 1;
    return true;
}

QString TJpgController::tableName() const
{
    if (Type >= 8 && Type <= 11)
        return QStringLiteral("Sat");
    if (Type >= 12 && Type <= 16)
        return QStringLiteral("Charts");
    return {};
}

int TJpgController::LoadFromDatabase()
{
    if (Busy)
        return 0;
    // Events handled during loadRows could ask for another load on the same Query; Busy turns
    // those requests away until this one has finished.
    Busy = true;
    int loaded = 0;
    const QString table = tableName();
    if (Module && Query && Images && !table.isEmpty()) {
        Query->close();
        QString sql = "Select VersionNo,FileTime,FileName,InfoString,Type from " + table +
                      " where Type=" + QString::number(Type);
        sql += NewestMode ? QStringLiteral(" order by FileTime desc;")
                          : QStringLiteral(" and FileTime <= :JpgFileTime order by FileTime desc;");
        Query->setSql(sql);
        if (!NewestMode)
            Query->setParam(QStringLiteral("JpgFileTime"), PeriodTime);
        loaded = loadRows(false);
    }
    Busy = false;
    AbortLoad = false;
    return loaded;
}

bool TJpgController::LoadNewerImages(double after)
{
    const QString table = tableName();
    if (Busy || !Module || !Query || !NewestMode || !Images || table.isEmpty())
        return false;
    Busy = true;
    Query->close();
    // Ascending order matters with the MaxImages limit: the oldest of the newer pictures come
    // first, so when more are waiting than fit in one call, a later call can continue from the
    // newest one held.
    Query->setSql("Select VersionNo,FileTime,FileName,InfoString from " + table + " where Type=" +
                  QString::number(Type) + "  and FileTime  > :FileTime order by FileTime asc;");
    Query->setParam(QStringLiteral("FileTime"), after);
    const int loaded = loadRows(true);
    Busy = false;
    AbortLoad = false;
    return loaded > 0;
}

int TJpgController::loadRows(bool atFront)
{
    if (const db::Result opened = Query->open(); !opened.ok()) {
        qWarning("Picture list of type %d not read: %s", int(Type),
                 qUtf8Printable(Query->lastError()));
        return 0;
    }
    Query->first();
    int rows = 0;
    int loaded = 0;
    while (!Query->eof() && rows < MaxImages && !AbortLoad) {
        auto entry = std::make_unique<ImageList::Entry>();
        entry->VersionNo = Query->value(QStringLiteral("VersionNo")).toInt();
        entry->FileTime = Query->value(QStringLiteral("FileTime")).toDouble();
        if (std::unique_ptr<TJpgImage> picture =
                loadPicture(Query->value(QStringLiteral("FileName")).toString())) {
            // The entry holds a plain pointer, so ownership passes to it here and freeEntry must
            // delete the picture later. When loading fails, the entry is dropped and the row
            // skipped.
            entry->Picture = picture.release();
            // Rows come newest first for a whole load and oldest first for the newer ones,
            // so index 0 always ends as the newest.
            if (atFront) {
                Images->Insert(0, std::move(entry));
            } else {
                if (loaded == 0)
                    PeriodTime = entry->FileTime;
                Images->Insert(loaded, std::move(entry));
            }
            ++loaded;
        }
        ++rows; // a picture that fails takes its place in the count too
        Query->next();
        // Events handled here can set AbortLoad; the loop test then ends the load, and the
        // pictures added so far stay in the list.
        if (atFront || !AbortLoad)
            TNimbarDbModule::PassMessages();
    }
    Query->close();
    return loaded;
}

std::unique_ptr<TJpgImage> TJpgController::loadPicture(const QString &fileName) const
{
    const TNimbarDbModule::FetchFileDef *def = Module->FetchFileDefOf(Type);
    const QString folder = def ? def->Folder : QString();
    // The name comes from a fetched index file: only a plain name inside the folder is opened.
    if (folder.isEmpty() || !files::isPlainFileName(fileName)) {
        ShowLastError(TJpgImage::kReadError, folder + fileName);
        return nullptr;
    }
    // The fallback joins folder and name without a separator, so it relies on Folder ending in
    // one. Load reports its own failures, hence no second message below.
    const QString path = files::findEntry(folder, fileName).value_or(folder + fileName);
    auto picture = std::make_unique<TJpgImage>();
    if (!picture->Load(path))
        return nullptr;
    return picture;
}

void TJpgController::freeEntry(std::unique_ptr<ImageList::Entry> entry)
{
    if (entry)
        delete entry->Picture;
}

void TJpgController::NextImage()
{
    if (Busy)
        return;
    // A lower index is a newer picture. After a load of 10 the film starts at 9, runs down to 0
    // and wraps to 9 again; an empty list gives -1.
    if (--Index < 0)
        Index = Count() - 1;
}

void TJpgController::PreviousImage()
{
    if (Busy)
        return;
    if (++Index >= Count())
        Index = 0;
}

void TJpgController::OldestImage()
{
    if (!Busy)
        Index = Count() - 1;
}

void TJpgController::NewestImage()
{
    if (!Busy)
        Index = 0;
}

void TJpgController::TrimList(int count)
{
    if (Busy || !Images)
        return;
    Busy = true;
    // The oldest pictures are at the end, so deletion starts there: 12 held and a count of 10
    // removes 11 and then 10. Index moves to the last entry even when nothing was removed, and
    // becomes -1 when the list is empty.
    while (Images->Count() > count && Images->Count() > 0)
        freeEntry(Images->Delete(Images->Count() - 1));
    Index = Images->Count() - 1;
    Busy = false;
}

bool TJpgController::SetMaxImages(int count)
{
    if (!Loaded) {
        MaxImages = count;
        return false;
    }
    if (count < MaxImages) {
        if (Count() > 0)
            TrimList(count);
        MaxImages = count;
        return false;
    }
    // MaxImages is still the old count when this returns true; the caller sets it before loading,
    // or the load would stop at the old limit.
    return count > MaxImages;
}

void TJpgController::ApplyImageCountSetting()
{
    if (Busy || !m_settings)
        return;
    const MapSettings *settings = m_settings->GetMapSettings(TInit::Current);
    if (!settings)
        return;
    const int count = settings->SatPictureCount;
    if (SetMaxImages(count) && Loaded) {
        TrimList(0);
        MaxImages = count;
        LoadList();
    }
}

void TJpgController::SetPeriod(bool newestMode, double periodTime, int count)
{
    const bool oldMode = NewestMode;
    const double oldTime = PeriodTime;
    const bool reload = SetMaxImages(count);
    NewestMode = newestMode;
    // A load overwrites PeriodTime with the time of its newest picture, so the comparison below is
    // against that time. If the newest is from 11:45, asking for 12:00 again differs and loads
    // anew. Before the first load the values are only stored.
    PeriodTime = TruncToMinuteStep(periodTime, 60).value_or(periodTime);
    if (Loaded && (NewestMode != oldMode || reload || PeriodTime != oldTime)) {
        TrimList(0);
        MaxImages = count;
        LoadList();
    }
}

void TJpgController::Reload()
{
    if (!Loaded)
        return;
    SetBusyCursor(true);
    TrimList(0);
    LoadList();
    SetBusyCursor(false);
}

bool TJpgController::GetNewImages()
{
    if (Count() <= 0)
        return LoadList();
    // A film up to a fixed time takes no newer pictures, though an empty one was still given a
    // whole load above.
    if (!NewestMode)
        return false;
    double newest = 0;
    if (!Images->GetFileTime(0, newest) || !LoadNewerImages(newest))
        return false;
    // Runs even when the list is not over its limit, so after new pictures the oldest one is
    // current and the film starts from there.
    TrimList(MaxImages);
    return true;
}
