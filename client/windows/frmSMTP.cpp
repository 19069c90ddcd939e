/*
 * Lets the user choose a mail server and a sender's address and hands both back in gsSMTPServer
 * and gsEmail. The constructor lays out the controls and starts a one-shot timer, whose handler
 * reads the stored accounts and fills both lists around the values proposed at that moment. OK
 * checks the two texts, copies them to the public members and accepts the dialog; Cancel rejects
 * it and leaves the proposals as they stand.
 */
#include "client/windows/frmSMTP.h"

#include "client/base/ClientSettings.h"
#include "client/base/MessageBoxes.h"
#include "client/base/clsHPX_RegistryINI.h"
#include "client/windows/SmtpSettingsChoices.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QFrame *separator(const char *name, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QComboBox *editableList(const char *name, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setEditable(true);
    // Pressing Enter on a typed value must not add it to the list; cmdOK_Click reads the text from
    // the edit field instead.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setMinimumWidth(300);
    return list;
}

// Replaces the whole content of the list. Choosing the index also puts that entry in the edit
// field, so text that was there before is lost.
void fill(QComboBox *list, const SmtpSettingsChoices::ChoiceList &choices)
{
    list->clear();
    list->addItems(choices.entries);
    list->setCurrentIndex(choices.selected);
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here.
// gsSMTPServer comes before m_defaultMailServer, so it copies the parameter before the move takes
// it; with the declarations swapped it would copy a moved-from string.
frmSMTP::frmSMTP(const ClientSettings &settings, MessageBoxes &boxes, QString defaultMailServer,
                 QWidget *parent)
    : QDialog(parent), gsSMTPServer(defaultMailServer), gsEmail(settings.Username), m_boxes(boxes),
      m_defaultMailServer(std::move(defaultMailServer)),
      m_lstServer(editableList("lstServer", this)), m_lstEmail(editableList("lstEmail", this)),
      m_timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("frmSMTP"));
    setWindowTitle(QStringLiteral("E-mail instellingen"));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto *lblServer = new QLabel(QStringLiteral("&Server voor uitgaange e-mail (SMTP):"), this);
    lblServer->setObjectName(QStringLiteral("lblServer"));
    lblServer->setBuddy(m_lstServer);
    auto *lblEmail = new QLabel(QStringLiteral("&Uw e-mail adres"), this);
    lblEmail->setObjectName(QStringLiteral("lblEmail"));
    lblEmail->setBuddy(m_lstEmail);

    auto *fields = new QGridLayout;
    fields->addWidget(icon, 0, 0, 4, 1);
    fields->addWidget(lblServer, 0, 1);
    fields->addWidget(m_lstServer, 1, 1);
    fields->addWidget(lblEmail, 2, 1);
    fields->addWidget(m_lstEmail, 3, 1);

    auto *picBottom = new QWidget(this);
    picBottom->setObjectName(QStringLiteral("picBottom"));
    auto *cmdOK = new QPushButton(QStringLiteral("&Ok"), picBottom);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto *cmdCancel = new QPushButton(QStringLiteral("&Annuleren"), picBottom);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *bottom = new QVBoxLayout(picBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(separator("Line1", picBottom));
    bottom->addWidget(separator("Line2", picBottom));
    bottom->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addWidget(picBottom);

    connect(cmdOK, &QPushButton::clicked, this, &frmSMTP::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The lists are filled once events run, so that they show what the caller proposed after
    // making the dialog.
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(1);
    connect(m_timer1, &QTimer::timeout, this, &frmSMTP::Timer1_Timer);
    m_timer1->start();
}

void frmSMTP::Timer1_Timer()
{
    m_timer1->stop();
    clsHPX_RegistryINI store(QString(), QStringLiteral("kdxclient"));
    const auto accounts = SmtpSettingsChoices::ReadAccounts(store);
    fill(m_lstServer, SmtpSettingsChoices::Servers(accounts, gsSMTPServer, m_defaultMailServer));
    fill(m_lstEmail, SmtpSettingsChoices::Addresses(accounts, gsEmail));
    // Until this point the tag is an empty string, so a caller can tell a dialog whose lists are
    // not filled yet from one that is ready.
    m_tag = QStringLiteral("0");
}

void frmSMTP::cmdOK_Click()
{
    const QString server = m_lstServer->currentText();
    const QString email = m_lstEmail->currentText();
    // An empty result means that both texts pass. Otherwise the dialog stays open and the public
    // members keep their old values.
    const QString warning = SmtpSettingsChoices::Check(server, email);
    if (!warning.isEmpty()) {
        m_boxes.Show(warning, MessageBoxes::Exclamation, QString());
        return;
    }
    // Both values and the tag are set before accept(), because closing the dialog lets the caller
    // go on and read them.
    gsSMTPServer = server;
    gsEmail = email;
    m_tag = QStringLiteral("1");
    accept();
}
