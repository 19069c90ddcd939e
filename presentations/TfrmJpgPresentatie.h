#pragma once

#include "core/TPaintBoxView.h"
#include "core/widgets/TChildWindow.h"
#include "core/widgets/TScrollPaintBox.h"
#include "presentations/JpgFilmArithmetic.h"

#include <QImage>
#include <QString>

#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QScrollArea;
class QTimer;
class TInit;
class TJpgController;
class TNimbarDbModule;
class TSysInfo;

// The paint box of the picture-film window: an opaque widget in the window's scroll area. The
// controller composes the visible part into an image; the paint only copies that image.
using JpgPaintBox = TScrollPaintBox;

// The film of satellite pictures (types 10 and 11) or weather charts (12 to 16): one picture
// controller driven by the film timer, the popup menu and the frame's commands; the picture's
// time in the caption, zoom and scrolling, new pictures once a minute, print and period.
class TfrmJpgPresentatie : public TChildWindow
{
    Q_OBJECT

public:
    // The window does not show itself: the frame's opener adds it. sysInfo must outlive it;
    // settings may be null (no map settings: the satellite speed stays as it was).
    TfrmJpgPresentatie(TMainFrame &frame, TNimbarDbModule *module, int presentationType,
                       const QString &caption, bool satelliteMode, const TSysInfo &sysInfo,
                       TInit *settings, QWidget *parent = nullptr);
    ~TfrmJpgPresentatie() override;

    ChildWindowClass WindowClass() const override { return ChildWindowClass::PictureFilm; }
    int PresentationType() const override { return m_type; }
    void Print() override { JpgPresentatieAfdrukkenClick(); }
    void ControlFilm(FilmCommand command) override;
    void MinuteTick() override;
    bool BusyDrawing() const override { return m_drawing; }
    void Activated() override { FormActivate(); }
    void SetCaption(const QString &caption) override;
    void SetMinuteTickOn(bool on) override { m_minuteTickOn = on; }
    void ApplyFilmSpeed() override;

    void RedrawCaption();
    void DrawPicture();
    void FormActivate();
    void FirstLoad();
    void UpdateFilmItems();
    void EnableFilmItems(bool enabled);
    void EnableZoomItems(bool enabled);
    void ScrollToCentre(int x, int y);

    void JpgPresentatieTimerTimer();
    void JpgPresentatieSpeelfilmClick();
    void JpgPresentatieStopfilmClick();
    void JpgPresentatieVolgendbeeldClick();
    void JpgPresentatieVorigbeeldClick();
    void JpgPresentatieNieuwstebeeldClick();
    void JpgPresentatieOudstebeeldClick();
    void JpgPresentatieInzoomenClick();
    void JpgPresentatieUitzoomenClick();
    void JpgPresentatieHerstellenClick();
    void JpgPresentatieNotStretchedClick();
    void JpgPresentatieChangeZoomFactor(QAction *item);
    void JpgPresentatieAfdrukkenClick();
    void JpgPresentatieTijdinstellingenClick();
    void JpgPresentatieReloadImagesClick();
    void JpgPresentatiePaintBoxMouseDown(QPoint point, Qt::MouseButton button);

    // The state the tests and the frame look at.
    TJpgController *Controller() const { return m_controller.get(); }
    const QString &CaptionPrefix() const { return m_captionPrefix; }
    const QString &CaptionSuffix() const { return m_captionSuffix; }
    float ZoomFactor() const { return m_zoomFactor; }
    int FilmInterval() const { return m_filmInterval; }
    const JpgFilm::MinuteSchedule &Minutes() const { return m_minutes; }
    bool MinuteTickOn() const { return m_minuteTickOn; }
    bool SatelliteMode() const { return m_satelliteMode; }
    bool ChartCaption() const { return m_chartCaption; }
    bool ChartTimesToLocal() const { return m_chartTimesToLocal; }
    bool Busy() const { return m_busy; }
    bool Closing() const { return m_closing; }
    bool ClosePending() const { return m_closePending; }
    bool Loaded() const { return m_loaded; }
    // The size of the area the picture shows in.
    QSize ClientSize() const;

    JpgPaintBox *JpgPresentatiePaintBox = nullptr;
    QScrollArea *JpgPresentatieScrollArea = nullptr;
    QLabel *BackgroundLabel = nullptr;
    QTimer *JpgPresentatieTimer = nullptr;
    QMenu *JpgPresentatiePopupMenu = nullptr;
    QAction *JpgPresentatieTijdinstellingen = nullptr;
    QAction *N3 = nullptr;
    QAction *JpgPresentatieReloadImages = nullptr;
    QAction *N6 = nullptr;
    QAction *JpgPresentatieAfdrukken = nullptr;
    QAction *N5 = nullptr;
    QAction *JpgPresentatieInzoomen = nullptr;
    QAction *JpgPresentatieUitzoomen = nullptr;
    QAction *JpgPresentatieHerstellen = nullptr;
    QMenu *JpgPresentatieZoomFactorMenu = nullptr;
    QAction *JpgPresentatieZoomFactor = nullptr;
    QAction *JpgPresentatieZoomfact[5] = {};
    QAction *N1 = nullptr;
    QAction *JpgPresentatieNotStretched = nullptr;
    QAction *N2 = nullptr;
    QAction *JpgPresentatieAfspelenfilm = nullptr;
    QAction *JpgPresentatieStoppenfilm = nullptr;
    QAction *JpgPresentatieNieuwstebeeld = nullptr;
    QAction *JpgPresentatieVolgendebeeld = nullptr;
    QAction *JpgPresentatieVorigebeeld = nullptr;
    QAction *JpgPresentatieOudstebeeld = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void BuildMenu();
    void SetCaptions();
    void FormCreate();
    bool FormCloseQuery();
    bool FormClose();
    void FormResize();
    // The frame's size limits: with keep proportions the window grows no larger than the
    // paint box.
    void RefreshSizeLimits();
    // The check mark of keep proportions as it now stands.
    void ApplyNotStretched();
    // A redraw for a visible part that was not composed yet, after the drawing running now.
    void RedrawLater();
    // The type whose caption the window writes: the plain form of a satellite without the
    // chart caption.
    int captionType() const { return m_chartCaption ? m_type : 10; }

    const TSysInfo &m_sysInfo;
    TInit *m_settings;
    std::unique_ptr<TJpgController> m_controller;
    TNimbarDbModule *m_module;
    int m_type;
    bool m_satelliteMode;
    bool m_chartCaption = false;
    bool m_chartTimesToLocal = false;
    bool m_active = false;
    bool m_maximisedFrame = false;
    bool m_drawing = false;
    bool m_inCloseQuery = false;
    bool m_closePending = false;
    bool m_closing = false;
    bool m_busy = false;
    bool m_loaded = false;
    bool m_redrawWanted = false;
    QString m_captionPrefix;
    QString m_captionSuffix = QStringLiteral(" ");
    float m_zoomFactor = 1.2f;
    int m_filmInterval = JpgFilm::kChartInterval;
    JpgFilm::MinuteSchedule m_minutes;
    bool m_minuteTickOn = false;
};
