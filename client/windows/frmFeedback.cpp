/*
 * Shows a communication session and passes the user's wishes on to its sequencer. The constructor
 * builds the controls and gives this window to the sequencer as its view and hang-up question, and
 * to modMain as the log echo. Form_Load hands control to the sequencer, and the session then
 * reports through the view's methods. While the window is hidden the tray icon stands in for it: a
 * click on the icon comes back as a posted message and shows the window again. Unloaded closes the
 * cycle by hiding the window, detaching the log and running the caller's return function.
 */
#include "client/windows/frmFeedback.h"

#include "client/base/modMain.h"
#include "client/windows/FormLayout.h"
#include "client/windows/HiddenRunChoice.h"
#include "client/windows/QtTrayShell.h"
#include "client/windows/Twips.h"
#include "client/windows/frmCloseConn.h"
#include "client/windows/frmManual.h"
#include "platform/messages/PostedMessage.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>

namespace {

// The window's outer size in twips, and what its frame and caption take of it.
constexpr int kWidth = 5010;
constexpr int kHeight = 5505;
// Tall enough for the debug list: it ends at 4800 + 2280 = 7080, within the inner height of 7635 -
// 420 = 7215.
constexpr int kHeightWithList = 7635;
constexpr QSize kFrame(120, 420);

// Design-time layout of the client area, in twips.
constexpr QRect kPicLogo(120, 120, 1215, 1215);
// Shared by all four phase pictures, which lie on top of each other here.
constexpr QRect kPictures(3555, 120, 1215, 1215);
constexpr QRect kLabel1(120, 1500, 1095, 255);
constexpr QRect kTxtFileName(1260, 1500, 3510, 255);
constexpr QRect kLabel2(120, 1860, 1095, 255);
constexpr QRect kTxtFileNo(1260, 1860, 3510, 255);
constexpr QRect kLabel3(120, 2220, 1095, 255);
constexpr QRect kTxtKbRate(1260, 2220, 1695, 255);
constexpr QRect kLblProgress(2955, 2220, 1815, 255);
constexpr QRect kMypbar(120, 2640, 4650, 360);
constexpr QRect kLblStatus(120, 3120, 4650, 495);
constexpr QRect kChkCommInSystray(120, 3720, 4650, 285);
constexpr QRect kCmdQuit(3330, 4200, 1440, 435);
constexpr QRect kLstDebug(120, 4800, 4650, 2280);

constexpr int kTrayCallback = 512;

// The phase pictures: a parcel for the archives, a globe for the server, with an arrow in or
// out.
QPixmap phasePicture(bool archive, bool inward)
{
    QPixmap pixmap(96, 96);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 3));
    if (archive) {
        p.setBrush(QColor(0xe8, 0xc3, 0x7a));
        p.drawRect(QRectF(14, 40, 56, 44));
        p.drawLine(QPointF(42, 40), QPointF(42, 84));
    } else {
        p.setBrush(QColor(0xbf, 0xdb, 0xf5));
        p.drawEllipse(QPointF(42, 58), 28, 28);
        p.drawLine(QPointF(14, 58), QPointF(70, 58));
        p.drawEllipse(QPointF(42, 58), 12, 28);
    }
    QPainterPath arrow;
    // y grows downwards, so an inward arrow has its tip at 40 and its tail at 6 and points down;
    // outward swaps the two and points up. The base of the head lies 14 from the tip on the tail's
    // side, at 26 or at 20, and the shaft starts there.
    const double tip = inward ? 40 : 6;
    const double tail = inward ? 6 : 40;
    arrow.moveTo(80, tip);
    arrow.lineTo(68, inward ? tip - 14 : tip + 14);
    arrow.lineTo(92, inward ? tip - 14 : tip + 14);
    arrow.closeSubpath();
    p.setBrush(QColor(0x2e, 0x8b, 0x3a));
    p.setPen(Qt::NoPen);
    p.drawPath(arrow);
    p.setPen(QPen(QColor(0x2e, 0x8b, 0x3a), 6));
    p.drawLine(QPointF(80, inward ? tip - 14 : tip + 14), QPointF(80, tail));
    return pixmap;
}

QLabel *picture(QWidget *parent, const char *name, const QPixmap &pixmap)
{
    auto *label = formlayout::Place<QLabel>(parent, name, kPictures);
    // Opaque, so that the picture in front hides the others.
    label->setAutoFillBackground(true);
    label->setPixmap(pixmap.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *text(QWidget *parent, const char *name, const QRect &twips, const QString &caption = {})
{
    auto *label = formlayout::Place<QLabel>(parent, name, twips);
    label->setText(caption);
    return label;
}

} // namespace

// The sequencer is constructed before the controls below exist, so its constructor may keep the
// references to this window but must not call the view through them. m_tray is declared before
// m_sequencer and is therefore ready earlier and destroyed later.
frmFeedback::frmFeedback(modMain &main, clsRas &engine, std::function<void()> returnToStart,
                         modIsNetConnect net, QString registryPath, std::unique_ptr<TrayShell> tray,
                         QWidget *parent)
    : QWidget(parent), m_main(main), m_returnToStart(std::move(returnToStart)),
      m_tray(tray ? std::move(tray) : std::make_unique<QtTrayShell>()),
      m_sequencer(main, engine, *this, *this, std::move(net), std::move(registryPath))
{
    using formlayout::Place;
    setObjectName(QStringLiteral("frmFeedback"));
    setWindowTitle(QStringLiteral("Communiceren"));
    setWindowIcon(frmManual::Logo());

    picLogo = Place<QLabel>(this, "picLogo", kPicLogo);
    picLogo->setPixmap(frmManual::Logo().pixmap(picLogo->size()));
    // A QLabel has no click signal, so presses on the logo are caught in eventFilter.
    picLogo->installEventFilter(this);
    Picz = picture(this, "Picz", phasePicture(true, true));
    Picuz = picture(this, "Picuz", phasePicture(true, false));
    PicDl = picture(this, "PicDl", phasePicture(false, true));
    PicUl = picture(this, "PicUl", phasePicture(false, false));
    // The picture created last lies on top of its siblings, so PicUl is in front until the first
    // ShowPicture.
    m_front = PicUl;

    text(this, "Label1", kLabel1, QStringLiteral("Bezig met:"));
    txtFileName = text(this, "txtFileName", kTxtFileName);
    text(this, "Label2", kLabel2, QStringLiteral("Bestand:"));
    txtFileNo = text(this, "txtFileNo", kTxtFileNo);
    text(this, "Label3", kLabel3, QStringLiteral("kB/sec:"));
    txtKbRate = text(this, "txtKbRate", kTxtKbRate);
    lblProgress = text(this, "lblProgress", kLblProgress);
    lblProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblProgress->hide();
    // These labels take their texts from the session; as plain text, a name with angle brackets is
    // shown literally and not read as markup.
    for (QLabel *label : {txtFileName, txtFileNo, txtKbRate, lblProgress})
        label->setTextFormat(Qt::PlainText);

    Mypbar = Place<QFrame>(this, "Mypbar", kMypbar);
    Mypbar->setFrameShape(QFrame::Box);
    Mypbar->setFrameShadow(QFrame::Plain);
    LblStatus = text(this, "LblStatus", kLblStatus);
    LblStatus->setWordWrap(true);
    LblStatus->setTextFormat(Qt::PlainText);

    chkCommInSystray = Place<QCheckBox>(this, "chkCommInSystray", kChkCommInSystray);
    chkCommInSystray->setText(QStringLiteral("&Verborgen uitvoeren (alleen pictogram naast "
                                             "klokje)"));
    // The caption is long for the window's width: a smaller font rather than a cut-off text.
    QFont small = chkCommInSystray->font();
    // Goes down in half points until the indicator, the text and 12 pixels of spacing fit, or 6
    // points is reached. A font sized in pixels reports -1 points and is left as it is.
    while (small.pointSizeF() > 6 &&
           chkCommInSystray->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                   QFontMetrics(small).horizontalAdvance(chkCommInSystray->text()) + 12 >
               chkCommInSystray->width())
        small.setPointSizeF(small.pointSizeF() - 0.5);
    chkCommInSystray->setFont(small);
    CmdQuit = Place<QPushButton>(this, "CmdQuit", kCmdQuit);
    CmdQuit->setText(QStringLiteral("&Afbreken"));
    // Until the session has started.
    CmdQuit->setEnabled(false);
    LstDebug = Place<QListWidget>(this, "LstDebug", kLstDebug);
    LstDebug->hide();

    mnudebug = new QMenu(QStringLiteral("debug"), this);
    mnudebug->setObjectName(QStringLiteral("mnudebug"));
    mnudebugmsg = mnudebug->addAction(QStringLiteral("debug"));
    mnudebugmsg->setObjectName(QStringLiteral("mnudebugmsg"));

    ArrangeDebugList(false);
    m_tray.SethwndOwner(this);
    m_tray.SetIcon(windowIcon());
    m_tray.SetToolTip(m_main.Environment().ProgramTitle());
    // Comes after LstDebug has been created, because echoed lines are inserted straight into that
    // list.
    m_main.SetLogEcho(this);

    connect(CmdQuit, &QPushButton::clicked, this, &frmFeedback::CmdQuit_Click);
    connect(chkCommInSystray, &QCheckBox::clicked, this, &frmFeedback::chkCommInSystray_Click);
}

frmFeedback::~frmFeedback()
{
    // Unloaded detaches the log too; here it covers a window destroyed without it, so that no log
    // line reaches a list that is gone.
    m_main.SetLogEcho(nullptr);
}

void frmFeedback::Form_Load()
{
    m_sequencer.Form_Load();
}

void frmFeedback::CmdQuit_Click()
{
    m_sequencer.CmdQuit_Click();
}

// ---- the tray and the debug menu

void frmFeedback::chkCommInSystray_Click()
{
    if (!chkCommInSystray->isEnabled())
        return;
    // The box acts as a push button: its tick is taken back at once and the choice is kept in
    // CommInSystray. setChecked does not emit clicked, so this handler is not entered again.
    chkCommInSystray->setChecked(false);
    // Hidden without an icon, the window could not be found nor the session quit.
    if (!AddTrayIcon())
        return;
    m_main.Settings().CommInSystray = true;
    hide();
}

bool frmFeedback::AddTrayIcon()
{
    // An icon that is already shown counts as success and is not added a second time.
    if (m_tray.Shown() || m_tray.Add())
        return true;
    // A desktop without a notification area: the window stays, and the choice is not offered.
    m_trayRefused = true;
    HiddenRunChoice::Offer(chkCommInSystray, false, false, false);
    // Needed when the session asks for the icon while the window is hidden: with neither of them
    // on screen the user could not reach the session.
    ShowWindow();
    return false;
}

void frmFeedback::Form_MouseMove(int, int, int x, int)
{
    // The tray icon hands over the mouse message itself, not a position in twips.
    if ((x == QtTrayShell::WM_LBUTTONUP || x == QtTrayShell::WM_RBUTTONUP) && isHidden() &&
        !m_gone) {
        // Reached only by the release of the left or right button while the window is hidden and
        // not yet unloaded; other mouse messages from the icon, such as moves, have no effect.
        m_main.Settings().CommInSystray = false;
        show();
        // The icon goes last, so that the window is back before the icon disappears.
        ShowTrayIcon(false);
    }
}

void frmFeedback::Logo_MouseDown(int button, int shift, int, int)
{
    // Button 2 with shift 4 is a right click with Alt alone; Ctrl and Alt together give 2 + 4 = 6
    // and do nothing.
    if (button != 2 || shift != 4)
        return;
    // Item 0 is the newest log line, since InsertFirst puts each line at the top; an empty list
    // gives an empty menu entry.
    mnudebugmsg->setText(LstDebug->count() > 0 ? LstDebug->item(0)->text() : QString());
    mnudebug->popup(QCursor::pos());
}

bool frmFeedback::event(QEvent *event)
{
    if (event->type() == PostedMessage::eventType()) {
        // The cast relies on the type check above, as PostedMessage has its own event type.
        const auto *message = static_cast<PostedMessage *>(event);
        if (message->msg() == kTrayCallback)
            Form_MouseMove(0, 0, static_cast<int>(message->lParam()), 0);
        // Posted messages with another number are consumed here as well and do not reach QWidget.
        return true;
    }
    return QWidget::event(event);
}

bool frmFeedback::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == picLogo && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Translates Qt's values to the numbers Logo_MouseDown expects: 1, 2 or 4 for the left,
        // right or middle button, and a sum of 1 for Shift, 2 for Ctrl and 4 for Alt. A right
        // click with Alt thus arrives as 2 and 4.
        const int button = mouse->button() == Qt::LeftButton     ? 1
                           : mouse->button() == Qt::RightButton  ? 2
                           : mouse->button() == Qt::MiddleButton ? 4
                                                                 : 0;
        const Qt::KeyboardModifiers keys = mouse->modifiers();
        const int shift = (keys & Qt::ShiftModifier ? 1 : 0) |
                          (keys & Qt::ControlModifier ? 2 : 0) | (keys & Qt::AltModifier ? 4 : 0);
        Logo_MouseDown(button, shift, mouse->position().x(), mouse->position().y());
    }
    // The press is only observed: the base filter lets it go on to the label.
    return QWidget::eventFilter(watched, event);
}

void frmFeedback::closeEvent(QCloseEvent *event)
{
    // The close box asks for the end as the quit button does; the window goes when the
    // session has ended.
    event->ignore();
    // A disabled quit button blocks the close box too, so before the session allows quitting a
    // close request is simply dropped.
    if (!m_gone && CmdQuit->isEnabled())
        CmdQuit_Click();
}

// ---- what the session shows

void frmFeedback::SetStatus(const QString &text)
{
    if (LblStatus->text() != text)
        LblStatus->setText(text);
}

void frmFeedback::SetFileName(const QString &text)
{
    if (txtFileName->text() != text)
        txtFileName->setText(text);
}

void frmFeedback::SetFileNo(const QString &text)
{
    if (txtFileNo->text() != text)
        txtFileNo->setText(text);
}

void frmFeedback::SetRate(const QString &text)
{
    txtKbRate->setText(text);
}

void frmFeedback::SetProgressAmount(const QString &text, bool visible)
{
    lblProgress->setText(text);
    lblProgress->setVisible(visible);
}

void frmFeedback::initpbar()
{
    // Makes a repeated call start afresh. Deleting a segment also takes it out of the window's
    // children, and the vector is cleared at once because its pointers are then invalid.
    for (QFrame *segment : MyPbarFill)
        delete segment;
    MyPbarFill.clear();
    // Mypbar and the segments are children of the same window, so places computed from this frame
    // need no conversion between parents.
    const QRect frame = FormControl::Geometry(Mypbar);
    for (int i = 0; i < SessionProgress::Segments; ++i) {
        auto *segment = new QFrame(this);
        segment->setObjectName(QStringLiteral("MyPbarFill"));
        segment->setProperty("Index", i);
        segment->setStyleSheet(QStringLiteral("background-color: #000080;"));
        FormControl::SetGeometry(segment, SessionProgress::SegmentPlace(frame, i));
        segment->hide();
        MyPbarFill.push_back(segment);
    }
}

void frmFeedback::SetSegmentVisible(int index, bool visible)
{
    // Ignores an index without a segment, which is every index until initpbar has filled the
    // vector.
    if (index >= 0 && index < static_cast<int>(MyPbarFill.size()))
        MyPbarFill[static_cast<size_t>(index)]->setVisible(visible);
}

void frmFeedback::SetCaption(const QString &text, bool toolTip)
{
    setWindowTitle(text);
    // Without toolTip only the title changes and the icon keeps its earlier text.
    if (toolTip)
        m_tray.SetToolTip(text);
}

void frmFeedback::ShowPicture(Picture picture)
{
    switch (picture) {
    case Picture::Picz:
        m_front = Picz;
        break;
    case Picture::Picuz:
        m_front = Picuz;
        break;
    case Picture::PicDl:
        m_front = PicDl;
        break;
    case Picture::PicUl:
        m_front = PicUl;
        break;
    }
    // Only the stacking order changes: the other three stay visible as widgets and are covered by
    // the opaque background of this one.
    m_front->raise();
}

void frmFeedback::SetQuitEnabled(bool enabled)
{
    CmdQuit->setEnabled(enabled);
}

void frmFeedback::SetBusyPointer(bool busy)
{
    m_busy.Set(busy);
}

void frmFeedback::Repaint()
{
    // repaint() draws at once instead of waiting for the event loop, so progress shows even while
    // the session keeps this thread busy.
    if (isVisible())
        repaint();
}

void frmFeedback::ShowTrayIcon(bool shown)
{
    if (shown)
        AddTrayIcon();
    else if (m_tray.Shown())
        m_tray.Delete();
}

void frmFeedback::SetTrayChoice(bool checked, bool enabled)
{
    // m_trayRefused is not reset once set, so after one refused icon the last argument stays false
    // even if Available() reports a notification area.
    HiddenRunChoice::Offer(chkCommInSystray, checked, enabled,
                           m_tray.Available() && !m_trayRefused);
}

void frmFeedback::ShowWindow()
{
    if (!m_gone)
        show();
}

void frmFeedback::PlaceOnTop()
{
    // Changing a window flag hides a visible window, hence the show() at the end. The attribute
    // has to be set before it, so that the window comes up without taking the focus.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    move(100, 100);
    show();
}

void frmFeedback::ArrangeDebugList(bool shown)
{
    LstDebug->setVisible(shown);
    const int height = shown ? kHeightWithList : kHeight;
    // The fixed size is that of the inside, so frame and caption are taken off: 4890 by 5085 twips
    // without the list, 4890 by 7215 with it.
    setFixedSize(Twips::ToPixels(kWidth - kFrame.width()),
                 Twips::ToPixels(height - kFrame.height()));
}

void frmFeedback::Unloaded()
{
    // Set first: from here on ShowWindow and tray clicks no longer bring the window back, and the
    // close box no longer asks for the end.
    m_gone = true;
    hide();
    m_main.SetLogEcho(nullptr);
    m_busy.Set(false);
    // Runs last, when the window is hidden and has given up the log and the busy pointer; an empty
    // function is skipped.
    if (m_returnToStart)
        m_returnToStart();
}

// ---- the debug list

void frmFeedback::InsertFirst(const QString &line)
{
    LstDebug->insertItem(0, line);
}

int frmFeedback::Count() const
{
    return LstDebug->count();
}

void frmFeedback::RemoveLast()
{
    // takeItem hands the item over to the caller, hence the delete. On an empty list it is asked
    // for row -1 and returns null, and deleting that does nothing.
    delete LstDebug->takeItem(LstDebug->count() - 1);
}

// ---- the hang-up question

void frmFeedback::Ask(ClientSettings &settings)
{
    // Remembered so that the busy pointer comes back after the question only if it was on before.
    const bool busy = m_busy.IsSet();
    m_busy.Set(false);
    frmCloseConn dialog(settings, this);
    // Blocks until the dialog is closed. The result is not needed, because the dialog writes its
    // answers into settings itself.
    dialog.exec();
    m_busy.Set(busy);
}
