#pragma once

#include "core/TJpgImage.h"
#include "core/TListOfData.h"

#include <cstdint>
#include <memory>

class QPainter;
class QRect;
class QString;
class TInit;
class TNimbarDbModule;
class TPaintBoxView;
class TSysInfo;
namespace db {
class Query;
}

// One film of satellite pictures (types 8 to 11, table Sat) or weather charts (12 to 16,
// Charts): loads the pictures of the type from the database, newest at index 0, steps through
// them, picks up newer ones, and paints the current one stretched over the paint box or a
// printed page. Also keeps the paint box's zoom. Main thread only; the loads let pending events
// run between pictures, guarded by Busy and stopped by AbortLoad.
class TJpgController
{
public:
    using ImageList = TListOfData<TJpgImage>;

    // Without a module nothing is ever loaded; without settings ApplyImageCountSetting does
    // nothing. sysInfo gives the clock and the screen width, and must outlive the controller.
    TJpgController(TNimbarDbModule *module, std::int32_t type, const TSysInfo &sysInfo,
                   TInit *settings = nullptr);
    ~TJpgController();
    TJpgController(const TJpgController &) = delete;
    TJpgController &operator=(const TJpgController &) = delete;

    // The view: the paint box's size and the focus point in paint-box pixels.
    void StoreInitialView();
    void SetScaleFromSize(int width, int height);
    // Refused (false) while stretched, and in when either side would reach 4000 pixels, out
    // when the width would be a quarter of the screen or less.
    bool ZoomIn(float factor);
    bool ZoomOut(float factor);
    void ResetZoom();
    void SetStretched(bool on);

    // The picture at index stretched over rect, with its time and version; without one the
    // rectangle is light grey and the result false.
    bool PaintPicture(QPainter &canvas, const QRect &rect, int index, double &fileTime,
                      std::int32_t &versionNo);
    // The current picture over the whole paint box (only its visible part is drawn).
    bool Paint(double &fileTime, std::int32_t &versionNo);
    // The current picture into a page (printing).
    bool PaintTo(QPainter &canvas, const QRect &rect, double &fileTime, std::int32_t &versionNo);

    int Count() const;
    // The first load (and every reload): true when it found pictures; the oldest is then
    // current.
    bool LoadList();
    // In newest mode the pictures newer than the newest held go in front and the list is
    // trimmed back to MaxImages; an empty list is loaded whole instead.
    bool GetNewImages();
    // Stepping wraps around; nothing while Busy.
    void NextImage();
    void PreviousImage();
    void OldestImage();
    void NewestImage();
    // True when the caller must reload; a smaller count trims at once.
    bool SetMaxImages(int count);
    // The satellite picture count of the current map settings.
    void ApplyImageCountSetting();
    // The end of the period is taken to its full hour; a loaded list is loaded anew when the
    // mode, the end or the count changed.
    void SetPeriod(bool newestMode, double periodTime, int count);
    void Reload();
    // Drops the oldest pictures until at most count are held; the oldest becomes current.
    void TrimList(int count);
    int LoadFromDatabase();
    bool LoadNewerImages(double after);

    TNimbarDbModule *Module;
    std::unique_ptr<db::Query> Query;
    TPaintBoxView *PaintBox = nullptr; // set by the window; not owned
    std::unique_ptr<ImageList> Images;
    std::int32_t Type;
    int InitialWidth = 0;
    int InitialHeight = 0;
    float InitialScaleX = 0;
    float InitialScaleY = 0;
    int InitialCenterX = 0;
    int InitialCenterY = 0;
    bool Loaded = false;
    bool Busy = false;
    bool AbortLoad = false;
    int Index = 0;
    int MaxImages = 10;
    bool NewestMode = true;
    // The end of the "up to" period; after a load the FileTime of the newest picture.
    double PeriodTime = 0;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    int CenterX = 0;
    int CenterY = 0;
    bool Stretched = false;

private:
    // "Sat" or "Charts"; empty for a type that names no table.
    QString tableName() const;
    // Opens the query and adds a picture per row, at the front or behind the ones loaded so
    // far; the number added.
    int loadRows(bool atFront);
    std::unique_ptr<TJpgImage> loadPicture(const QString &fileName) const;
    void freeEntry(std::unique_ptr<ImageList::Entry> entry);

    const TSysInfo &m_sysInfo;
    TInit *m_settings;
};
