#include "maps/TRadarFilmWindow.h"

#include "core/FormatDateTime.h"
#include "core/Standard.h"
#include "core/TMemBitMap.h"
#include "core/widgets/TMainFrame.h"
#include "platform/messages/PostedMessage.h"
#include "platform/report/PrintJob.h"
#include "platform/report/PrintTarget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

// ---- print layout

MapPrintLayout MapPrintLayoutOf(int pageWidth, int pageHeight, int clientWidth, int clientHeight)
{
    MapPrintLayout layout;
    if (clientWidth <= 0 || clientHeight <= 0)
        return layout;
    const int whole =
        std::min((pageWidth - 2 * 200) / clientWidth, (pageHeight - 3 * 400) / clientHeight);
    // A client area larger than the page would print nothing at a whole scale.
    layout.Scale = whole >= 1 ? double(whole)
                              : std::min(double(pageWidth - 2 * 200) / clientWidth,
                                         double(pageHeight - 3 * 400) / clientHeight);
    const int width = int(clientWidth * layout.Scale);
    const int height = int(clientHeight * layout.Scale);
    layout.Left = (pageWidth - width + 1) / 2;
    layout.Top = 400;
    layout.Right = layout.Left + width;
    layout.Bottom = 400 + height;
    const int cell = width / 12;
    const int half = cell / 2;
    layout.ColourScale = QRect(layout.Left, layout.Bottom + half, height / 2, 3 * half);
    layout.UnitText = QPoint(layout.Left + height / 2 + 50, layout.Bottom + 2 * half);
    layout.TextTop = layout.Bottom + 2 * half;
    return layout;
}

// ---- window

TRadarFilmWindow::TRadarFilmWindow(TMainFrame &frame, const QString &prefix, bool autoStartFilm,
                                   int kind, const QString &caption, TNimbarDbModule *module,
                                   const MapWindowServices &services, QWidget *parent)
    : TChildWindow(frame, parent), AutoStartFilm(autoStartFilm), m_prefix(prefix),
      m_presentationType(kind), m_module(module), m_services(services)
{
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(prefix + QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    PaintBox = new MapPaintBox(*ScrollBox, true);
    PaintBox->setObjectName(prefix + QStringLiteral("PaintBox"));
    PaintBox->resize(550, 550);
    ScrollBox->setWidget(PaintBox);
    connect(PaintBox, &MapPaintBox::exposedUncomposed, this, &TRadarFilmWindow::RedrawLater,
            Qt::QueuedConnection);
    // Scrolling shows a part that was not composed.
    for (QScrollBar *bar : {ScrollBox->horizontalScrollBar(), ScrollBox->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &TRadarFilmWindow::RedrawLater);

    Timer = new QTimer(this);
    Timer->setObjectName(prefix + QStringLiteral("Timer"));
    Timer->setInterval(4000);
    connect(Timer, &QTimer::timeout, this, &TRadarFilmWindow::TimerTimer);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(prefix + QStringLiteral("PopupMenu"));

    setWindowTitle(caption);
    TitleText = caption;
}

TRadarFilmWindow::~TRadarFilmWindow()
{
    Closing = true;
    Timer->stop();
}

QAction *TRadarFilmWindow::MenuItem(const char *name, void (TRadarFilmWindow::*handler)())
{
    QAction *action = PopupMenu->addAction(QString());
    action->setObjectName(m_prefix + QLatin1String(name));
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    return action;
}

QAction *TRadarFilmWindow::Separator(const char *name)
{
    QAction *action = PopupMenu->addSeparator();
    action->setObjectName(QLatin1String(name));
    return action;
}

void TRadarFilmWindow::ControlFilm(FilmCommand command)
{
    switch (command) {
    case FilmCommand::Speelfilm:
        SpeelfilmClick();
        break;
    case FilmCommand::Stopfilm:
        StopfilmClick();
        break;
    case FilmCommand::Volgendbeeld:
        VolgendbeeldClick();
        break;
    case FilmCommand::Vorigbeeld:
        VorigbeeldClick();
        break;
    case FilmCommand::Nieuwstebeeld:
        NieuwstebeeldClick();
        break;
    case FilmCommand::Oudstebeeld:
        OudstebeeldClick();
        break;
    default:
        break;
    }
}

bool TRadarFilmWindow::BusyDrawing() const
{
    return Drawing || Loading || (m_film && m_film->Busy());
}

void TRadarFilmWindow::SetCaption(const QString &caption)
{
    TitleText = caption;
    RefreshCaption();
}

void TRadarFilmWindow::RefreshCaption()
{
    if (Closing)
        return;
    if (Outer()->isMinimized())
        return;
    // A maximised sub-window's title reaches the frame's caption through the MDI area itself.
    setWindowTitle(TitleText + FrameSuffix);
}

QSize TRadarFilmWindow::ClientSize() const
{
    return ScrollBox->viewport()->size();
}

void TRadarFilmWindow::ScrollToCentre(int x, int y)
{
    centreOn(x, y);
    // A scroll bar that appears with the new size narrows the client area afterwards.
    QMetaObject::invokeMethod(
        this, [this, x, y] { centreOn(x, y); }, Qt::QueuedConnection);
}

void TRadarFilmWindow::centreOn(int x, int y)
{
    const QSize client = ClientSize();
    const QSize box = PaintBox->Size();
    if (client.width() < box.width())
        ScrollBox->horizontalScrollBar()->setValue(x - (client.width() + 1) / 2);
    if (client.height() < box.height())
        ScrollBox->verticalScrollBar()->setValue(y - (client.height() + 1) / 2);
}

// ---- drawing

void TRadarFilmWindow::DrawCurrentFrame()
{
    if (Closing || !m_film || m_film->CloseRequested())
        return;
    // A list half loaded is not drawn; the load's caller draws when it is done.
    if (m_film->Busy())
        return;
    // A redraw asked for while the events run inside a drawing follows that drawing.
    if (Drawing) {
        m_redrawWanted = true;
        return;
    }
    Drawing = true;
    double time = 0;
    bool forecast = false;
    const QSize client = ClientSize();
    const int r = m_film->Draw(client.width(), client.height(), time, forecast);
    if (r > 0) {
        FrameSuffix = SuffixOf(time, forecast);
        ShownFrameTime = time;
    } else {
        FrameSuffix = QStringLiteral(" ");
    }
    if (!Closing)
        RefreshCaption();
    QCoreApplication::processEvents();
    if (ClosePending) {
        ClosePending = false;
        PostClose();
    }
    Drawing = false;
    if (m_redrawWanted) {
        m_redrawWanted = false;
        RedrawLater();
    }
}

void TRadarFilmWindow::RedrawLater()
{
    if (Drawing) {
        m_redrawWanted = true;
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { DrawCurrentFrame(); }, Qt::QueuedConnection);
}

// ---- film

void TRadarFilmWindow::TimerTimer()
{
    if (Drawing || Closing || !m_film)
        return;
    m_film->StepNewer();
    // The newest frame stays three intervals.
    Timer->setInterval(m_film->FrameIndex() == 0 ? 3 * BaseFilmInterval : BaseFilmInterval);
    DrawCurrentFrame();
}

void TRadarFilmWindow::SpeelfilmClick()
{
    if (Closing)
        return;
    Timer->start();
    UpdateFilmMenu();
}

void TRadarFilmWindow::StopfilmClick()
{
    Timer->stop();
    UpdateFilmMenu();
}

void TRadarFilmWindow::VolgendbeeldClick()
{
    Timer->stop();
    if (m_film)
        m_film->StepNewer();
    DrawCurrentFrame();
    UpdateFilmMenu();
}

void TRadarFilmWindow::VorigbeeldClick()
{
    Timer->stop();
    if (m_film)
        m_film->StepOlder();
    DrawCurrentFrame();
    UpdateFilmMenu();
}

void TRadarFilmWindow::NieuwstebeeldClick()
{
    Timer->stop();
    if (m_film)
        m_film->ShowNewest();
    DrawCurrentFrame();
    UpdateFilmMenu();
}

void TRadarFilmWindow::OudstebeeldClick()
{
    Timer->stop();
    if (m_film)
        m_film->ShowOldest();
    DrawCurrentFrame();
    UpdateFilmMenu();
}

void TRadarFilmWindow::UpdateFilmMenu()
{
    if (Closing)
        return;
    const bool playing = Timer->isActive();
    if (Afspelenfilm)
        Afspelenfilm->setEnabled(!playing);
    if (Stoppenfilm)
        Stoppenfilm->setEnabled(playing);
    for (QAction *step : {Nieuwstebeeld, Volgendebeeld, Vorigebeeld, Oudstebeeld}) {
        if (step)
            step->setEnabled(!playing);
    }
    Frame().SetFilmPlaying(playing);
}

void TRadarFilmWindow::ReloadDataClick()
{
    Loading = true;
    if (m_film) {
        const bool running = Timer->isActive();
        Timer->stop();
        m_film->Reload();
        if (running && !Closing)
            Timer->start();
    }
    Loading = false;
}

void TRadarFilmWindow::MinuteTick()
{
    Loading = true;
    if (AutoUpdate) {
        ++MinuteCount;
        if (m_film && MinuteCount >= FirstCheckMinute && MinuteCount % CheckInterval == 0 &&
            m_film->CheckNewImages())
            MinuteCount = 0;
    }
    Loading = false;
}

// ---- printing

void TRadarFilmWindow::AfdrukkenClick()
{
    if (Closing || !m_film || !m_services.MemBitMap)
        return;
    PrintJob job(PrintTarget::application(), windowTitle());
    if (!job.askOptions(this, 1, 1))
        return;
    SetBusyCursor(true);
    QImage bitmap(m_services.MemBitMap->Bitmap().size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    const QSize client = ClientSize();
    double time = 0;
    QString text;
    const auto drawFrame = [&] {
        m_film->DrawToBitmap(&bitmap, client.width(), client.height(), time);
        text = FormatDateTime(QStringLiteral("hh:nn dddd d mmm yyyy"), time);
    };
    const bool titled = PrintTitledByTime();
    if (titled) {
        drawFrame();
        job.setTitle(text);
    }
    if (job.begin()) {
        if (!titled)
            drawFrame();
        QPainter &painter = job.painter();
        painter.setFont(font());
        const MapPrintLayout layout =
            PrintLayout(job.pageWidth(), job.pageHeight(), client.width(), client.height());
        painter.drawImage(
            QRect(layout.Left, layout.Top, layout.Right - layout.Left, layout.Bottom - layout.Top),
            bitmap, QRect(0, 0, client.width(), client.height()));
        PrintScale(painter, layout);
        painter.setFont(font());
        painter.setPen(Qt::black);
        const QFontMetrics metrics(painter.font(), &job.printer());
        painter.drawText(layout.Right - metrics.horizontalAdvance(text),
                         layout.TextTop + metrics.ascent(), text);
        job.end();
    }
    SetBusyCursor(false);
}

// ---- messages, activation and closing

bool TRadarFilmWindow::event(QEvent *event)
{
    if (event->type() == PostedMessage::eventType() &&
        static_cast<PostedMessage *>(event)->msg() == WM_FIRST_LOAD) {
        if (!Closing)
            FirstLoadMessage();
        return true;
    }
    return TChildWindow::event(event);
}

void TRadarFilmWindow::showEvent(QShowEvent *event)
{
    TChildWindow::showEvent(event);
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub || sub->property("mapPlaced").toBool())
        return;
    sub->setProperty("mapPlaced", true);
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates, Qt::WindowStates) { RefreshCaption(); });
}

void TRadarFilmWindow::contextMenuEvent(QContextMenuEvent *event)
{
    if (!Closing)
        PopupMenu->popup(event->globalPos());
}

bool TRadarFilmWindow::FormCloseQuery()
{
    bool canClose = true;
    if (Closing || InCloseQuery || !m_film) {
        canClose = false;
    } else {
        InCloseQuery = true;
        m_film->SetCloseRequested(true);
        if (m_film->Busy())
            m_film->SetAbortDrawing(true);
        if (Loading || m_film->Busy()) {
            canClose = false;
            m_film->SetCloseRequested(false);
        } else if (Drawing) {
            canClose = false;
            ClosePending = true;
            m_film->SetCloseRequested(false);
        }
        InCloseQuery = false;
    }
    QCoreApplication::processEvents();
    return canClose;
}

bool TRadarFilmWindow::FormClose()
{
    if (Closing)
        return false;
    Closing = true;
    if (m_film && m_film->Busy()) {
        Closing = false;
        m_film->SetCloseRequested(false);
        return false;
    }
    Timer->stop();
    Frame().DisableViewCommands();
    m_film.reset();
    FreeController();
    return true;
}

void TRadarFilmWindow::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery() && FormClose())
        event->accept();
    else
        event->ignore();
}
