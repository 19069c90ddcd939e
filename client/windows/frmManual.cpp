/*
 * Starts the client: it claims the single running instance, settles the files folder, reads the
 * settings and hands over to the settings dialog or a session. Form_Load makes the claim and
 * starts Timer1; the tick does the reading, the completeness check and what the command line asks
 * for. The other windows open through m_routes, which must be set before the tick, while this one
 * hides; they come back by ReturnFromWindow. Apart from a second instance, a run ends through
 * EndRun, which takes the exit status from the outcome recorded in the settings.
 */
#include "client/windows/frmManual.h"

#include "client/base/ClientExit.h"
#include "client/base/ClientOutcome.h"
#include "client/base/MessageBoxes.h"
#include "client/base/modMain.h"
#include "client/windows/RunningInstance.h"
#include "client/windows/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace {

// Design-time layout, in twips.
constexpr QRect kForm(0, 0, 5085, 2460);
constexpr QRect kPicture3(180, 240, 960, 960);
constexpr QRect kLabel1(1440, 240, 3465, 480);
constexpr QRect kLblVersion(1440, 840, 3465, 285);
// Three buttons of 1455 with 180 between them and at both sides: 3 * 1455 + 4 * 180 = 5085, the
// width of kForm.
constexpr QRect kCmdSetup(180, 1680, 1455, 435);
constexpr QRect kCmdComm(1815, 1680, 1455, 435);
constexpr QRect kCmdCancel(3450, 1680, 1455, 435);

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &twips)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(Twips::ToPixels(twips));
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QRect &twips)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(Twips::ToPixels(twips));
    return b;
}

} // namespace

// m_settingsFile is built from the member m_registryPath, not from the moved-from parameter, and
// so depends on that member being declared before it.
frmManual::frmManual(modMain &main, QString registryPath, QWidget *parent)
    : QWidget(parent), m_main(main), m_registryPath(std::move(registryPath)),
      m_words(ClientCommandLine::Read(main.Environment())), m_startup(main),
      m_settingsFile(main, m_registryPath)
{
    setObjectName(QStringLiteral("frmManual"));
    setWindowTitle(QStringLiteral("Handmatig Opstarten"));
    setWindowIcon(Logo());
    setFixedSize(Twips::ToPixels(kForm).size());

    Picture3 = label(this, "Picture3", QString(), kPicture3);
    Picture3->setPixmap(Logo().pixmap(Picture3->size()));
    Label1 = label(this, "Label1", QStringLiteral("KDX Cliënt"), kLabel1);
    QFont title = Label1->font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    Label1->setFont(title);
    LblVersion = label(this, "LblVersion", QStringLiteral("Versie"), kLblVersion);
    CmdSetup = button(this, "CmdSetup", QStringLiteral("&Instellingen"), kCmdSetup);
    CmdComm = button(this, "CmdComm", QStringLiteral("&Communiceren"), kCmdComm);
    CmdCancel = button(this, "CmdCancel", QStringLiteral("&Afsluiten"), kCmdCancel);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);

    connect(Timer1, &QTimer::timeout, this, &frmManual::Timer1_Timer);
    connect(CmdSetup, &QPushButton::clicked, this, &frmManual::CmdSetup_Click);
    connect(CmdComm, &QPushButton::clicked, this, &frmManual::CmdComm_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &frmManual::cmdCancel_Click);
}

frmManual::~frmManual() = default;

void frmManual::Form_Load()
{
    m_instance = std::make_unique<RunningInstance>(m_main.Environment().ProgramTitle());
    if (!m_instance->Acquire()) {
        m_instance->ActivateRunning();
        // The trace a run of TRV's finds: it fetched nothing, and says why without a word.
        ClientExit::End(ClientOutcome::AlreadyRunning);
        return;
    }
    connect(m_instance.get(), &RunningInstance::ActivationRequested, this,
            &frmManual::BringToFront);
    // Declared after m_instance in the class and so destroyed before it, which keeps the pointer
    // used by this step valid.
    m_releaseInstance = std::make_unique<ClientExit::LastStep>([this] { m_instance->Release(); });

    ClientSettings &settings = m_main.Settings();
    settings.VersionText = m_main.Environment().VersionText();
    LblVersion->setText(QStringLiteral("Versie ") + settings.VersionText);

    m_startup.RegisterAppPaths(m_startup.ProgramFolder(), m_registryPath);
    // An empty folder means that the store was refused. The run then ends before Timer1 starts, so
    // no settings are read.
    const QString filesFolder = m_startup.FilesFolder();
    if (filesFolder.isEmpty()) {
        // Told in a box alone: the run writes nothing, least of all into that store.
        m_main.Boxes().Show(m_startup.StoreRefusal(), MessageBoxes::Critical, QString());
        settings.Outcome.Record(ClientOutcome::Failed);
        EndRun();
        return;
    }
    ClientStartup::MakeCurrent(filesFolder);

    if (!m_words.Comm)
        show();
    Timer1->start();
}

void frmManual::Timer1_Timer()
{
    // Timer1 is not single-shot, and the processEvents, boxes and waiting loop below handle
    // events: without the stop the tick would run again inside itself.
    Timer1->stop();
    setEnabled(false);
    SetBusy(true);
    repaint();
    QCoreApplication::processEvents();

    ClientSettings &settings = m_main.Settings();
    m_settingsFile.ReadIniFile();
    m_startup.CarryOutbox();
    const bool entryMissing = EntryMissing();

    if (m_words.Setup) {
        settings.StartedByCommand = true;
        CmdSetup_Click();
    } else if (!CheckCompleteness(entryMissing)) {
        return;
    }

    if (m_words.Comm) {
        setEnabled(true);
        SetBusy(false);
        // Set again here, since CheckCompleteness may have cleared it; when true, it makes
        // ReturnFromWindow end the run.
        settings.StartedByCommand = true;
        CmdComm_Click();
    }
    setEnabled(true);
    SetBusy(false);
}

// Gives one chance to fill in what is missing, then looks again. If something is still missing, a
// Comm run is logged, recorded as Failed and ended; any other run gets true and goes on to the
// start window.
bool frmManual::CheckCompleteness(bool entryMissing)
{
    ClientSettings &settings = m_main.Settings();
    auto missing = m_startup.MissingSettings(entryMissing);
    if (!missing.Any())
        return true;

    m_main.ShowMsg(ClientStartup::FirstMessage(missing),
                   MessageBoxes::Information | MessageBoxes::OkOnly, ClientStartup::MessageTitle());
    // False for this visit to the dialog, so that ReturnFromWindow shows the start window and does
    // not end the run halfway through the check.
    settings.StartedByCommand = false;
    settings.SetupWait = true;
    setEnabled(true);
    SetBusy(false);
    CmdSetup_Click();
    WaitWhileSetupOpen();

    missing = m_startup.MissingSettings(EntryMissing());
    if (!missing.Any())
        return true;
    m_main.ShowMsg(ClientStartup::SecondMessage(m_words.Comm),
                   MessageBoxes::Critical | MessageBoxes::OkOnly, ClientStartup::MessageTitle());
    if (m_words.Comm) {
        m_main.LogMsg(ClientStartup::MessageTitle(), modMain::Error);
        settings.Outcome.Record(ClientOutcome::Failed);
        EndRun();
        return false;
    }
    return true;
}

void frmManual::WaitWhileSetupOpen()
{
    const ClientSettings &settings = m_main.Settings();
    if (!settings.SetupWait)
        return;
    // SetupWait is a plain value that signals nothing, so it is polled. The nested loop keeps the
    // windows responsive, and a change is noticed within about 100 ms.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(100);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!settings.SetupWait)
            loop.quit();
    });
    poll.start();
    loop.exec();
}

void frmManual::CmdComm_Click()
{
    if (!m_routes.LoadSession)
        return;
    m_routes.LoadSession();
    hide();
}

bool frmManual::EntryMissing() const
{
    return m_routes.EntryMissing && m_routes.EntryMissing();
}

void frmManual::CmdSetup_Click()
{
    if (!m_routes.ShowSetup) {
        // No dialog will open to clear the flag, and WaitWhileSetupOpen would otherwise wait
        // without end.
        m_main.Settings().SetupWait = false;
        return;
    }
    // Set before the route is called, so that a dialog clearing it during that call is not
    // overruled.
    m_main.Settings().SetupWait = true;
    m_routes.ShowSetup();
    hide();
}

void frmManual::cmdCancel_Click()
{
    close();
}

void frmManual::Form_Unload()
{
    m_settingsFile.WriteIniFile();
}

void frmManual::closeEvent(QCloseEvent *event)
{
    // The settings must be written before EndRun, which ends the process.
    Form_Unload();
    event->accept();
    EndRun();
}

void frmManual::ReturnFromWindow()
{
    if (m_main.Settings().StartedByCommand) {
        EndRun();
        return;
    }
    show();
}

void frmManual::EndRun()
{
    ClientExit::End(m_main.Settings().Outcome.Current());
}

void frmManual::SetBusy(bool busy)
{
    m_busy.Set(busy);
}

void frmManual::BringToFront()
{
    // The window in use: a box or dialog above all, else whichever of the client's is shown.
    QWidget *front = QApplication::activeModalWidget();
    if (!front) {
        // The loop does not stop at a match, so the last visible window in the list is taken. With
        // none visible nothing happens.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                front = window;
        }
    }
    if (!front)
        return;
    front->showNormal();
    front->raise();
    front->activateWindow();
}

QIcon frmManual::Logo()
{
    QPixmap pixmap(128, 128);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(4, 4, 120, 120), 22, 22);
    p.fillPath(square, QColor(0x1f, 0x4e, 0x8c));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf5, 0xc2, 0x31));
    p.drawEllipse(QPointF(86, 38), 18, 18);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(48, 48), 20, 16);
    // Drawn after the yellow disc, and the order matters: this ellipse spans x 54 to 86 and covers
    // the left part of the disc, which spans 68 to 104.
    p.drawEllipse(QPointF(70, 44), 16, 14);
    p.drawRoundedRect(QRectF(26, 46, 62, 18), 9, 9);
    QFont font(QStringLiteral("Sans"));
    font.setBold(true);
    font.setPixelSize(38);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 70, 120, 48), Qt::AlignCenter, QStringLiteral("KDX"));
    return QIcon(pixmap);
}
