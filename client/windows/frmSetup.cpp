/*
 * Shows and changes the communication settings. Form_Load reads the settings file and puts the
 * shared ClientSettings in the controls; cmdOK_Click checks the controls, copies them back and
 * writes the file. While the dialog is visible, a timer keeps the text of the detect entry in step
 * with the connection. Accepting and rejecting both pass through done(), which closes the dialog
 * and then hands control back to the start window. In a run started by command, the OK and Cancel
 * buttons go to ClientExit instead. Form_Load has to run before the dialog is of use, as the
 * constructor sets no values.
 */
#include "client/windows/frmSetup.h"

#include "client/base/ClientExit.h"
#include "client/base/MessageBoxes.h"
#include "client/base/modMain.h"
#include "client/transport/clsRas.h"
#include "client/windows/HiddenRunChoice.h"
#include "client/windows/frmFileLocations.h"
#include "client/windows/frmLog.h"
#include "client/windows/frmRas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How often the visible dialog looks at the routing table and the interfaces.
constexpr int kConnectionPollMs = 1000;

// Each heading gets the same object name, so looking up a child of the dialog by that name can
// find several labels. The font is copied, made bold and set again because a widget's font cannot
// be changed in place.
QLabel *heading(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Label1"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QFrame *panel(QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

QFrame *separator(QWidget *parent, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Returns the control with its own type, so that making it, naming it and storing it in a typed
// member fit in one expression.
template <typename T> T *named(T *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

frmSetup::frmSetup(modMain &main, clsRas &engine, ClientInstallation installation,
                   std::function<void()> returnToStart, modIsNetConnect net, QString registryPath,
                   QWidget *parent)
    : QDialog(parent), m_main(main), m_engine(engine), m_installation(std::move(installation)),
      m_returnToStart(std::move(returnToStart)), m_net(std::move(net)),
      m_settingsFile(main, std::move(registryPath)),
      m_trayAvailable(HiddenRunChoice::DesktopHasTray())
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Instellingen communicatie via internet"));
    tmrConnection = new QTimer(this);
    tmrConnection->setObjectName(QStringLiteral("tmrConnection"));
    tmrConnection->setInterval(kConnectionPollMs);
    connect(tmrConnection, &QTimer::timeout, this, &frmSetup::tmrConnection_Timer);

    auto *picture1 = panel(this, "Picture1");
    auto *label2 = named(new QLabel(QStringLiteral("&Gebruikersnaam"), picture1), "Label2");
    TxtSrvrUr = named(new QLineEdit(picture1), "TxtSrvrUr");
    label2->setBuddy(TxtSrvrUr);
    auto *label3 = named(new QLabel(QStringLiteral("&Wachtwoord"), picture1), "Label3");
    TxtSrvrPwd = named(new QLineEdit(picture1), "TxtSrvrPwd");
    TxtSrvrPwd->setEchoMode(QLineEdit::Password);
    // The property takes the code of a character; 42 is the asterisk.
    TxtSrvrPwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    label3->setBuddy(TxtSrvrPwd);
    auto *server = new QGridLayout(picture1);
    server->addWidget(heading(picture1, QStringLiteral("KDX Server")), 0, 0, 1, 2);
    server->addWidget(label2, 1, 0);
    server->addWidget(TxtSrvrUr, 1, 1);
    server->addWidget(label3, 2, 0);
    server->addWidget(TxtSrvrPwd, 2, 1);
    server->setColumnStretch(1, 1);

    auto *picture2 = panel(this, "Picture2");
    lstConnectionType = named(new QComboBox(picture2), "lstConnectionType");
    lstConnectionType->setMinimumContentsLength(32);
    CmdProperties =
        named(new QPushButton(QStringLiteral("&Configureren..."), picture2), "CmdProperties");
    chkRasAutoDisconnect =
        named(new QCheckBox(QStringLiteral("&Verbinding automatisch verbreken"), picture2),
              "chkRasAutoDisconnect");
    LblTimeOut = named(new QLabel(QStringLiteral("&Timeout (sec.)"), picture2), "LblTimeOut");
    TxtTimeOut = named(new QLineEdit(picture2), "TxtTimeOut");
    // Eight times the width of a zero in the box's own font, so the box grows with the font. The
    // frame and margins come out of that width too.
    TxtTimeOut->setMaximumWidth(TxtTimeOut->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8);
    LblTimeOut->setBuddy(TxtTimeOut);
    chkPassive = named(new QCheckBox(QStringLiteral("Passief FTP-protocol gebruiken (voor "
                                                    "compatibiliteit met firewalls en "
                                                    "DSL-modems)"),
                                     picture2),
                       "chkPassive");
    chkCommInSystray = named(new QCheckBox(QStringLiteral("&Communicatie verborgen uitvoeren "
                                                          "(alleen pictogram naast klokje)"),
                                           picture2),
                             "chkCommInSystray");
    auto *timeOut = new QHBoxLayout;
    timeOut->addWidget(LblTimeOut);
    timeOut->addWidget(TxtTimeOut);
    timeOut->addStretch();
    auto *connection = new QGridLayout(picture2);
    connection->addWidget(heading(picture2, QStringLiteral("Internet verbinding")), 0, 0, 1, 2);
    connection->addWidget(lstConnectionType, 1, 0);
    connection->addWidget(CmdProperties, 1, 1);
    connection->addWidget(chkRasAutoDisconnect, 2, 0, 1, 2);
    connection->addLayout(timeOut, 3, 0, 1, 2);
    connection->addWidget(chkPassive, 4, 0, 1, 2);
    connection->addWidget(chkCommInSystray, 5, 0, 1, 2);
    connection->setColumnStretch(0, 1);

    auto *picture3 = panel(this, "Picture3");
    CmdShowLocations =
        named(new QPushButton(QStringLiteral("&Bekijken..."), picture3), "CmdShowLocations");
    CmdShowLogs = named(new QPushButton(QStringLiteral("&Bekijken..."), picture3), "CmdShowLogs");
    auto *views = new QGridLayout(picture3);
    views->addWidget(heading(picture3, QStringLiteral("Bestandslocaties")), 0, 0);
    views->addWidget(CmdShowLocations, 0, 1);
    views->addWidget(heading(picture3, QStringLiteral("Logbestanden")), 1, 0);
    views->addWidget(CmdShowLogs, 1, 1);
    views->setColumnStretch(0, 1);

    auto *picture4 = named(new QWidget(this), "Picture4");
    cmdOK = named(new QPushButton(QStringLiteral("&Ok"), picture4), "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = named(new QPushButton(QStringLiteral("&Annuleren"), picture4), "cmdCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *bottom = new QVBoxLayout(picture4);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(separator(picture4, "Line1"));
    bottom->addWidget(separator(picture4, "Line2"));
    bottom->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picture1);
    layout->addWidget(picture2);
    layout->addWidget(picture3);
    layout->addStretch();
    layout->addWidget(picture4);
    // Ties the window to its size hint: the user cannot resize it, and it shrinks or grows by
    // itself when lstConnectionType_Click hides or shows the hang-up box.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The filter selects the text of these three boxes when they get the focus, and for TxtTimeOut
    // it also checks the entry when the focus leaves. A new text box needs adding here to behave
    // the same.
    for (QLineEdit *box : {TxtSrvrUr, TxtSrvrPwd, TxtTimeOut})
        box->installEventFilter(this);

    // This signal also fires when code changes the index, not just on a choice by the user, which
    // is why Form_Load blocks it while filling the list.
    connect(lstConnectionType, &QComboBox::currentIndexChanged, this,
            &frmSetup::lstConnectionType_Click);
    connect(CmdProperties, &QPushButton::clicked, this, &frmSetup::CmdProperties_Click);
    connect(CmdShowLocations, &QPushButton::clicked, this, &frmSetup::CmdShowLocations_Click);
    connect(CmdShowLogs, &QPushButton::clicked, this, &frmSetup::CmdShowLogs_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSetup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetup::cmdCancel_Click);
}

// Defined here because m_ras is a unique_ptr to frmRas, which the header only declares. Deleting
// it needs the complete class, and that is included in this file.
frmSetup::~frmSetup() = default;

SetupChoices::Connection frmSetup::CurrentConnection() const
{
    // One look at the routing table for both flags: this runs on every tick of the poll.
    quint32 flags = 0;
    // The flags start at zero, so both the LAN and the modem answer are false unless the call sets
    // their bits. Its return value is not used.
    m_net.ConnectedState(&flags);
    return {m_engine.RasInstalled(), (flags & modIsNetConnect::ViaLan) != 0,
            (flags & modIsNetConnect::ViaModem) != 0};
}

void frmSetup::Form_Load()
{
    // Comes first, so that the controls filled below show what the file holds now and not what was
    // left in memory.
    m_settingsFile.ReadIniFile();
    const ClientSettings &settings = m_main.Settings();
    const SetupChoices::Connection connection = CurrentConnection();
    {
        // Clearing, adding the first item and setting the index can each change the current index,
        // and each change would run lstConnectionType_Click on a half-filled list. The block ends
        // with this scope, and the handler is then called once by hand.
        const QSignalBlocker quiet(lstConnectionType);
        lstConnectionType->clear();
        // The entries go in by ascending number, so a position in the list is also the
        // SetupChoices number of its entry. The other methods compare currentIndex() with those
        // numbers directly, so the list must not be sorted or given extra items in between.
        for (int entry = 0; entry < SetupChoices::EntryCount; ++entry)
            lstConnectionType->addItem(SetupChoices::EntryText(entry, connection));
        lstConnectionType->setCurrentIndex(SetupChoices::EntryOf(settings.ConnectionType));
    }
    lstConnectionType_Click();
    TxtSrvrUr->setText(settings.Username);
    TxtSrvrPwd->setText(settings.Password);
    TxtTimeOut->setText(QString::number(settings.TimeOut));
    chkRasAutoDisconnect->setChecked(settings.RasAutoDisconnect);
    chkPassive->setChecked(settings.Passive);
    // What the box shows is what OK takes: off where no icon can be shown.
    HiddenRunChoice::Offer(chkCommInSystray, settings.CommInSystray, true, m_trayAvailable);
}

void frmSetup::showEvent(QShowEvent *event)
{
    // The timer fires for the first time only after a full interval, so without this call the
    // detect entry could be out of date for the first second. It also brings the text up to date
    // when the dialog returns after being hidden for the dial-up dialog.
    tmrConnection_Timer();
    tmrConnection->start();
    QDialog::showEvent(event);
}

void frmSetup::hideEvent(QHideEvent *event)
{
    // No polling while the dialog is out of sight; showEvent starts it again.
    tmrConnection->stop();
    QDialog::hideEvent(event);
}

void frmSetup::tmrConnection_Timer()
{
    // With another entry chosen, the routing table is not looked at and the detect entry keeps its
    // last text.
    if (lstConnectionType->currentIndex() != SetupChoices::Detect)
        return;
    const QString text = SetupChoices::EntryText(SetupChoices::Detect, CurrentConnection());
    // The text is set only when it differs, which spares the list a needless update each second.
    // Changing an item's text leaves the index alone, so lstConnectionType_Click does not run.
    if (lstConnectionType->itemText(SetupChoices::Detect) != text)
        lstConnectionType->setItemText(SetupChoices::Detect, text);
}

void frmSetup::lstConnectionType_Click()
{
    // Hiding the box does not clear it: cmdOK_Click passes on its check mark whether it is visible
    // or not.
    chkRasAutoDisconnect->setVisible(
        SetupChoices::HangUpVisible(lstConnectionType->currentIndex(), CurrentConnection()));
}

void frmSetup::SelectAllText(QLineEdit *box)
{
    box->setSelection(0, static_cast<int>(box->text().size()));
}

bool frmSetup::eventFilter(QObject *watched, QEvent *event)
{
    // Null for an object that is not a text box, in which case neither branch below applies. The
    // event is passed on to the base class in every case, so the boxes still handle their focus
    // changes themselves.
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        // After the click that gave the focus, which would place the cursor.
        QTimer::singleShot(0, box, [box] { SelectAllText(box); });
    } else if (box == TxtTimeOut && event->type() == QEvent::FocusOut) {
        // Leaving the box, not the window: a window or box coming up keeps it where it was.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // For example, Tab or a click in another field checks the entry, but switching to another
        // program or opening the box's context menu does not.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            TxtTimeOut_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void frmSetup::TxtTimeOut_LostFocus()
{
    const SetupChoices::TimeOutCheck check = SetupChoices::CheckTimeOut(TxtTimeOut->text());
    // The checked text goes into the box before the warning appears, so the user already sees it
    // behind the message.
    TxtTimeOut->setText(check.Text);
    if (check.Warned)
        m_main.Boxes().Show(SetupChoices::TimeOutWarning(), MessageBoxes::Exclamation, QString());
}

void frmSetup::CmdProperties_Click()
{
    // The dial-up dialog needs both the modem entry and installed dial-up networking. If either is
    // missing, the button falls through to the network settings command.
    if (lstConnectionType->currentIndex() == SetupChoices::ViaModem && m_engine.RasInstalled()) {
        // This dialog is passed as the window to show again, not as the parent, so m_ras is the
        // sole owner. Being a member, it outlives this method, as show() returns at once. A later
        // click builds a new dialog and then deletes the earlier one.
        m_ras = std::make_unique<frmRas>(m_main, m_engine, this);
        m_ras->show();
        // Hiding does not go through done(), so Form_Unload does not run: SetupWait keeps its
        // value and the start window is not called back yet.
        hide();
        return;
    }
    // The installation's own command, else the desktop's network settings where it has them.
    const QStringList command = m_installation.InternetSettings.isEmpty()
                                    ? ClientInstallation::DesktopNetworkSettings()
                                    : m_installation.InternetSettings;
    if (command.isEmpty()) {
        m_main.ShowMsg(ClientInstallation::NoNetworkSettingsText(), MessageBoxes::Information);
        return;
    }
    ClientInstallation::Start(m_main, QStringLiteral("frmSetup!cmdProperties"), command);
}

void frmSetup::CmdShowLocations_Click()
{
    // The window is a local object and is destroyed as soon as Run returns.
    frmFileLocations locations(m_main, this);
    locations.Run();
}

void frmSetup::CmdShowLogs_Click()
{
    frmLog log(m_main, m_installation, this);
    log.Run();
}

void frmSetup::cmdOK_Click()
{
    // The time-out box is checked first, also when OK comes without leaving it: nothing is
    // taken over from a dialog that still holds an entry out of range.
    const SetupChoices::TimeOutCheck check = SetupChoices::CheckTimeOut(TxtTimeOut->text());
    // TxtTimeOut_LostFocus repeats the check on the same text to put the result in the box and
    // show the warning. The user then has to press OK again, so a replaced value is never stored
    // unseen.
    if (check.Warned) {
        TxtTimeOut_LostFocus();
        TxtTimeOut->setFocus();
        return;
    }
    TxtTimeOut->setText(check.Text);
    // A value the settings file or the server cannot carry whole is not taken over altered.
    if (Refused(TxtSrvrUr, SetupChoices::UserNameRefusal(TxtSrvrUr->text())) ||
        Refused(TxtSrvrPwd, m_settingsFile.CanStorePassword(TxtSrvrPwd->text())
                                ? QString()
                                : ClientSettingsFile::UnstorablePasswordText()))
        return;

    // Nothing above this line changes the settings, so a refused entry leaves them as they were.
    // The values below are matched to their fields by position alone; swapping the two names or
    // two of the check marks would still compile.
    ClientSettings &settings = m_main.Settings();
    SetupChoices::TakeOver(settings, {lstConnectionType->currentIndex(), TxtSrvrUr->text(),
                                      TxtSrvrPwd->text(), chkRasAutoDisconnect->isChecked(),
                                      TxtTimeOut->text(), chkPassive->isChecked(),
                                      chkCommInSystray->isChecked()});
    // Has to come before the test for a run started by command, as that branch ends the run and
    // the choices would otherwise be lost.
    m_settingsFile.WriteIniFile();
    if (settings.StartedByCommand) {
        ClientExit::End(settings.Outcome.Current());
        return;
    }
    // Reads back what was just written, so that the client goes on with the values a next start
    // would load from the file.
    m_settingsFile.ReadIniFile();
    accept();
}

// Returns true when the entry is refused, so cmdOK_Click can chain the checks with ||. The chain
// stops at the first refusal: with both a bad user name and a bad password, only the user name is
// reported, and the password comes up at the next OK.
bool frmSetup::Refused(QLineEdit *box, const QString &warning)
{
    if (warning.isEmpty())
        return false;
    m_main.Boxes().Show(warning, MessageBoxes::Exclamation, QString());
    // Getting the focus selects the whole text, ready to be typed over.
    box->setFocus(Qt::OtherFocusReason);
    return true;
}

void frmSetup::cmdCancel_Click()
{
    // Leaves the settings and the file untouched; the run ends with the outcome it had so far.
    if (const ClientSettings &settings = m_main.Settings(); settings.StartedByCommand) {
        ClientExit::End(settings.Outcome.Current());
        return;
    }
    reject();
}

void frmSetup::done(int result)
{
    // The base class hides the dialog and sets its result first, so the start window is called
    // back only once this one is out of the way. Closing the window by its title bar arrives here
    // too, through reject().
    QDialog::done(result);
    Form_Unload();
}

void frmSetup::Form_Unload()
{
    // Cleared before the callback, so that the code it runs already finds the wait over.
    m_main.Settings().SetupWait = false;
    // Calling an empty std::function throws, so a dialog made without a callback just closes.
    if (m_returnToStart)
        m_returnToStart();
}
