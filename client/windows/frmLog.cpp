/*
 * Lists log files as clickable rows and hands the chosen one to a text viewer or to LogMailer. Run
 * calls Form_Load, which prepares the row list and starts Timer1; the tick reads the files in Fill
 * and emits Filled, on which Run goes modal. The path travels from Fill to the click handlers in
 * the tag of the row's lblFile. m_filling, m_sending and m_closed let a close arrive while events
 * are handled halfway through other work: done puts it off during a mail, and leaves m_frames to
 * Timer1_Timer during a fill.
 */
#include "client/windows/frmLog.h"

#include "client/base/ClientText.h"
#include "client/base/FileFunctions.h"
#include "client/base/LogFileList.h"
#include "client/base/MessageBoxes.h"
#include "client/base/WatchedProgram.h"
#include "client/base/modMain.h"
#include "client/windows/ControlFamilies.h"
#include "client/windows/FormControl.h"
#include "client/windows/FormLayout.h"
#include "client/windows/Twips.h"
#include "client/windows/clsHPX_ScrollFrame.h"
#include "client/windows/frmSMTP.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// The key under which Form_Load registers the frame, scroll bar and resize label; later calls on
// m_frames must pass the same one to reach them.
const QString kList = QStringLiteral("Err");

// Design-time layout, in twips.
constexpr QRect kForm(0, 0, 8415, 4830);
constexpr QRect kLblTxt(120, 60, 8175, 225);
constexpr QRect kFrameErr(120, 300, 8175, 3675);
constexpr QRect kVscErr(7920, 0, 255, 3675);
constexpr QRect kLblDT(0, 30, 2205, 195);
constexpr QRect kLblFile(2340, 30, 5190, 195);
constexpr QRect kPicBottom(0, 4095, 8415, 735);
constexpr QRect kCmdText(120, 180, 495, 435);
constexpr QRect kCmdEmail(720, 180, 495, 435);
constexpr QRect kLblSMTPStatus(1320, 270, 5280, 255);
constexpr QRect kCmdClose(0, 180, 1215, 435);

// The pictures of the two buttons: a page of text and an envelope.
template <typename Draw> QIcon picture(QColor paper, Draw draw)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(paper);
    draw(p);
    return QIcon(pixmap);
}

QIcon pageIcon()
{
    return picture(Qt::white, [](QPainter &p) {
        p.drawRect(QRectF(7, 3, 18, 26));
        p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 1.5));
        // Four lines, at y 9, 13, 17 and 21; the next, 25, is past the limit.
        for (int y = 9; y <= 23; y += 4)
            p.drawLine(QPointF(10, y), QPointF(22, y));
    });
}

QIcon envelopeIcon()
{
    return picture(QColor(0xf5, 0xe6, 0xb8), [](QPainter &p) {
        p.drawRect(QRectF(3, 8, 26, 17));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(16, 18), QPointF(29, 8)}));
    });
}

QPushButton *pictureButton(QWidget *parent, const char *name, const QRect &twips, const QIcon &icon)
{
    auto *button = formlayout::Place<QPushButton>(parent, name, twips);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    return button;
}

} // namespace

frmLog::frmLog(modMain &main, ClientInstallation installation, QWidget *owner)
    : QDialog(owner), m_main(main), m_installation(std::move(installation))
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Logbestanden"));
    setFixedSize(Twips::ToPixels(kForm).size());

    lblTxt = formlayout::Place<QLabel>(this, "lblTxt", kLblTxt);
    lblTxt->setText(
        QStringLiteral("De volgende logbestanden zijn gemaakt tijdens het communiceren:"));
    frameErr = formlayout::Place<QFrame>(this, "frameErr", kFrameErr);
    frameErr->setFrameShape(QFrame::StyledPanel);
    // frameErr, lblDT and lblFile are declared as families because Fill and eventFilter work with
    // family names and row indexes, not with fixed widgets.
    ControlFamilies::Declare(frameErr);
    vscErr = new QScrollBar(Qt::Vertical, this);
    vscErr->setObjectName(QStringLiteral("vscErr"));
    FormControl::SetGeometry(vscErr, kVscErr);
    lblDT = formlayout::Place<QLabel>(frameErr, "lblDT", kLblDT);
    ControlFamilies::Declare(lblDT);
    lblFile = formlayout::Place<QLabel>(frameErr, "lblFile", kLblFile);
    lblFile->setText(QStringLiteral("Bestandsnaam"));
    ControlFamilies::Declare(lblFile);

    picBottom = formlayout::Place<QWidget>(this, "picBottom", kPicBottom);
    Line1 = formlayout::Line(picBottom, "Line1");
    Line2 = formlayout::Line(picBottom, "Line2");
    cmdText = pictureButton(picBottom, "cmdText", kCmdText, pageIcon());
    cmdEmail = pictureButton(picBottom, "cmdEmail", kCmdEmail, envelopeIcon());
    lblSMTPStatus = formlayout::Place<QLabel>(picBottom, "lblSMTPStatus", kLblSMTPStatus);
    lblSMTPStatus->setText(QStringLiteral("[SMTP status]"));
    lblSMTPStatus->hide();
    cmdClose = formlayout::Place<QPushButton>(picBottom, "cmdClose", kCmdClose);
    cmdClose->setText(QStringLiteral("&Sluiten"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    // The fill waits for the event loop, so Run can connect to Filled after Form_Load has started
    // the timer and still not miss it.
    Timer1->setSingleShot(true);

    ControlFamilies &families = ControlFamilies::Of(this);
    for (const char *family : {"frameErr", "lblDT", "lblFile"})
        families.SetEventFilter(QLatin1String(family), this);

    connect(Timer1, &QTimer::timeout, this, &frmLog::Timer1_Timer);
    connect(cmdText, &QPushButton::clicked, this, &frmLog::cmdText_Click);
    connect(cmdEmail, &QPushButton::clicked, this, &frmLog::cmdEmail_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmLog::cmdClose_Click);
    connect(vscErr, &QScrollBar::valueChanged, this, &frmLog::vscErr_Change);
}

// Defined here and not in the header, where clsHPX_ScrollFrame is merely declared: the unique_ptr
// needs the full type to delete it.
frmLog::~frmLog() = default;

int frmLog::Run()
{
    Form_Load();
    // Filled first, then shown with its rows; a close meanwhile leaves it unshown. Until it is
    // shown its owner takes no input, as it takes none while the window stands.
    if (Timer1->isActive()) {
        // A QPointer, since the owner may be destroyed while the loop below handles events; it
        // then reads as null and is left alone.
        QPointer<QWidget> owner = parentWidget();
        if (owner)
            owner->setEnabled(false);
        QEventLoop filling;
        connect(this, &frmLog::Filled, &filling, &QEventLoop::quit);
        // Closed before the fill began: there will be none.
        connect(this, &QDialog::finished, &filling, [this, &filling] {
            if (!m_filling)
                filling.quit();
        });
        filling.exec();
        if (owner)
            owner->setEnabled(true);
    }
    // Closed before it was shown: exec would open it again. result() is the code that
    // QDialog::done stored.
    if (m_closed)
        return result();
    return exec();
}

void frmLog::Form_Load()
{
    SetBusy(true);
    m_closed = false;
    m_frames = std::make_unique<clsHPX_ScrollFrame>(m_main);
    if (m_frames->AddFrame(kList)) {
        m_frames->SetColorActive(kList, true);
        m_frames->SetFrame(kList, frameErr);
        m_frames->SetVScrollBar(kList, vscErr);
        m_frames->SetResizeObjects(kList, QStringLiteral("lblFile"));
    } else {
        m_main.Boxes().Show(QStringLiteral("frameErr niet ingesteld"), MessageBoxes::Critical,
                            QString());
    }
    formlayout::FitBottomStrip(picBottom, Line1, Line2, cmdClose);
    Timer1->start();
}

void frmLog::Timer1_Timer()
{
    Timer1->stop();
    // The rows have been dropped already. Filled goes out all the same, or a Run waiting for it
    // would not return.
    if (!m_frames) {
        emit Filled();
        return;
    }
    SetBusy(true);
    // While this is set, done closes the window but keeps m_frames, which Fill still uses after
    // letting events run.
    m_filling = true;
    Fill();
    m_filling = false;
    SetBusy(false);
    // Closed meanwhile: the rows go now that nothing fills them.
    if (m_closed)
        m_frames.reset();
    emit Filled();
}

void frmLog::Fill()
{
    m_frames->Clear(kList);
    // The sort lets window events run, the close among them.
    const std::vector<LogFileList::Row> files = LogFileList::Read(m_main);
    if (m_closed)
        return;
    FitColumns(files);
    ControlFamilies &families = ControlFamilies::Of(this);
    for (const LogFileList::Row &file : files) {
        const qint32 row = m_frames->Add(kList, true, true);
        QWidget *dateTime = families.Element(QStringLiteral("lblDT"), row);
        QWidget *name = families.Element(QStringLiteral("lblFile"), row);
        if (!dateTime || !name)
            continue;
        FormControl::SetText(dateTime, file.DateTimeText);
        FormControl::SetText(name, file.FileName);
        // The label shows FileName; ActivePath reads Path back from this tag.
        FormControl::SetTag(name, file.Path);
        FormControl::SetVisible(dateTime, true);
        FormControl::SetVisible(name, true);
    }
    cmdText->setVisible(!files.empty());
    cmdEmail->setVisible(!files.empty());

    m_frames->Refresh(kList, true);
    SelectRow(m_frames->Active(kList));
    // Lets the rows be painted before the mail command is read. A close can come in here too,
    // hence the check that follows.
    QCoreApplication::processEvents();
    if (m_closed)
        return;

    m_mailCommand = LogMailer::ReadMailCommand();
}

void frmLog::FitColumns(const std::vector<LogFileList::Row> &files)
{
    // The design's room cuts the long month names off, and with them the minutes and seconds
    // that tell an hour's sessions apart: the column takes what its widest time needs in the
    // font it is drawn in, and the name column starts the same distance behind it. New rows
    // copy both.
    const QFontMetrics metrics = lblDT->fontMetrics();
    int widest = 0;
    for (const LogFileList::Row &file : files)
        widest = std::max(widest, metrics.horizontalAdvance(file.DateTimeText));
    // A pixel over, as the edges are rounded to pixels.
    const int width = std::max(kLblDT.width(), Twips::FromPixels(widest + 1));
    FormControl::SetWidth(lblDT, width);
    // The design gap is 2340 - (0 + 2205) = 135 twips. If the widest time needs 3000, the name
    // column starts at 0 + 3000 + 135 = 3135 and is 2340 + 5190 - 3135 = 4395 wide, so its right
    // edge stays at 7530.
    const int gap = kLblFile.x() - (kLblDT.x() + kLblDT.width());
    const int left = kLblDT.x() + width + gap;
    FormControl::SetGeometry(
        lblFile,
        QRect(left, kLblFile.y(), kLblFile.x() + kLblFile.width() - left, kLblFile.height()));
}

void frmLog::SelectRow(int index)
{
    // eventFilter passes 0 for a control without a row number, and a click there leaves the choice
    // as it was. m_frames is null once the window has closed.
    if (index <= 0 || !m_frames)
        return;
    m_frames->SetActive(kList, index);
    QWidget *name = ControlFamilies::Of(this).Element(QStringLiteral("lblFile"), index);
    if (!name)
        return;
    const QString file = FormControl::Text(name).value_or(QString());
    cmdText->setToolTip(file + QStringLiteral(" openen..."));
    cmdEmail->setToolTip(file + QStringLiteral(" versturen naar servicedesk ") +
                         m_installation.ServiceDeskName);
}

// Goes from the active row number to that row's lblFile and its tag. The result is also empty when
// a close has dropped the rows.
QString frmLog::ActivePath() const
{
    const qint32 active = m_frames ? m_frames->Active(kList) : 0;
    if (active <= 0)
        return QString();
    QWidget *name =
        ControlFamilies::Of(const_cast<frmLog *>(this)).Element(QStringLiteral("lblFile"), active);
    return name ? FormControl::Tag(name) : QString();
}

void frmLog::cmdText_Click()
{
    const QString path = ActivePath();
    if (path.isEmpty())
        return;
    // The list is read once, so a file may have been removed since; that is found out before a
    // viewer is started for it.
    if (!FileExists(path)) {
        m_main.Boxes().Show(LogFileList::MissingText(path), MessageBoxes::Exclamation, QString());
        return;
    }
    // A viewer that opens nothing (the desktop's opener without a program for the file) says
    // so only on its standard error and in its exit status.
    WatchedProgram::Start(
        m_main, QStringLiteral("frmLog!cmdText"), m_installation.TextViewer, {path},
        QStringLiteral("Het logbestand '") + path + QStringLiteral("' is niet geopend"), this);
}

void frmLog::cmdEmail_Click()
{
    const QString path = ActivePath();
    if (path.isEmpty())
        return;
    // Send works through this window's LogMailer::Window methods, such as AskMailSettings and
    // ShowStatus. While m_sending is set, done refuses to close, so the window stays open during
    // the call.
    m_sending = true;
    LogMailer(m_main, m_installation, *this).Send(path, m_mailCommand);
    m_sending = false;
    // The close runs from the event loop after this handler has returned; m_sending must be false
    // by then, or done would put it off again. The result code of the earlier attempt is not kept:
    // the window ends as rejected.
    if (m_closeWhenSent)
        QTimer::singleShot(0, this, &QDialog::reject);
}

void frmLog::cmdClose_Click()
{
    reject();
}

void frmLog::vscErr_Change()
{
    if (!m_frames)
        return;
    m_frames->VScroll(kList);
    m_frames->SetActive(kList, m_frames->Active(kList));
}

void frmLog::done(int result)
{
    // Closing while a mail goes out waits for it: the sending runs inside this window.
    if (m_sending) {
        m_closeWhenSent = true;
        return;
    }
    // A tick still pending would start a fill for a closed window.
    Timer1->stop();
    // Set before QDialog::done, which emits finished and so may end the loop in Run. Fill tests it
    // after both places where it lets events run.
    m_closed = true;
    QDialog::done(result);
    // The fill still works on the rows; it lets go of them when it ends.
    if (!m_filling)
        m_frames.reset();
}

bool frmLog::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    if (!control ||
        (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick))
        return QDialog::eventFilter(watched, event);
    const int index = ControlFamilies::IndexOf(control).value_or(0);
    // The first press of a double-click has chosen the row already, so the second can open the
    // active row without looking at index.
    if (event->type() == QEvent::MouseButtonDblClick)
        cmdText_Click();
    else
        SelectRow(index);
    // A press on a row stops here; one on a control without a row number goes on to that control.
    return index > 0;
}

// server and sender go in as the dialog's starting values and are overwritten just when it is
// confirmed. Tag carries the confirmation: a leading number above 0 means yes, and the result of
// exec is not looked at.
bool frmLog::AskMailSettings(QString &server, QString &sender)
{
    frmSMTP dialog(m_main.Settings(), m_main.Boxes(), m_installation.DefaultMailServer, this);
    dialog.gsEmail = sender;
    dialog.gsSMTPServer = server;
    dialog.exec();
    if (!(clienttext::LeadingNumber(dialog.Tag()) > 0))
        return false;
    server = dialog.gsSMTPServer;
    sender = dialog.gsEmail;
    return true;
}

void frmLog::SetSendEnabled(bool enabled)
{
    cmdEmail->setEnabled(enabled);
}

void frmLog::ShowStatus(const QString &text)
{
    lblSMTPStatus->setText(text);
    lblSMTPStatus->show();
}

void frmLog::HideStatus()
{
    lblSMTPStatus->hide();
}

void frmLog::SetBusy(bool busy)
{
    m_busy.Set(busy);
}
