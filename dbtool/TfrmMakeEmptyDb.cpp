/*
 * Runs the tool's window: the constructor lays out one button and makes the system information,
 * the database module and the share module; a click asks for a folder and has MakeEmptyDatabase
 * make the tables there. Closing the window releases the system information and the database
 * module. The destructor runs the same release again, which then finds empty pointers and does
 * nothing more.
 */
#include "dbtool/TfrmMakeEmptyDb.h"

#include "core/TNbDbShareMod.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "core/widgets/StandardWidgets.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "platform/db/Database.h"
#include "platform/files/FileHelpers.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

// The hints name a title, a system menu and a close button; minimise and maximise are left out,
// which goes with the fixed size set below.
TfrmMakeEmptyDb::TfrmMakeEmptyDb(const QString &programFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_programFolder(files::folderWithSlash(
          programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder))
{
    setObjectName(QStringLiteral("frmMakeEmptyDb"));
    setWindowTitle(QStringLiteral("Fix TRV Db"));
    QFont font(QStringLiteral("MS Sans Serif"));
    // In pixels rather than points, so that the text keeps its proportion to the fixed pixel
    // geometry of the window and the button.
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(186, 57);

    btnSelectDir = new QPushButton(QStringLiteral("Select Map"), this);
    btnSelectDir->setObjectName(QStringLiteral("btnSelectDir"));
    btnSelectDir->setGeometry(16, 16, 153, 25);
    connect(btnSelectDir, &QPushButton::clicked, this, &TfrmMakeEmptyDb::btnSelectDirClick);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

TfrmMakeEmptyDb::~TfrmMakeEmptyDb()
{
    FormClose();
}

void TfrmMakeEmptyDb::FormCreate()
{
    m_currentFolder.clear();
    m_sysInfo = std::make_unique<TSysInfo>();
    // A global pointer to an object that this window owns, so it has to be cleared before the
    // object goes; FormClose does that.
    SysInfo = m_sysInfo.get();
    m_module = std::make_unique<TNimbarDbModule>(QStringLiteral(" "), m_programFolder,
                                                 QStringLiteral("NimbdAkt"));
    // TRV's advice would tell the user to start this very tool; a damage met here fails the
    // step, which the tool's own box tells.
    m_module->NimbarDatabase.setDamageHandler(nullptr);
    m_share =
        std::make_unique<TNbDbShareMod>(QString(), m_programFolder, QStringLiteral("NimbdShare"));
}

void TfrmMakeEmptyDb::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

void TfrmMakeEmptyDb::FormClose()
{
    // Cleared only while it still points to this window's object, so that one set by somebody else
    // stays. On a second call m_sysInfo is empty, and the test then matches only a SysInfo that is
    // null already.
    if (SysInfo == m_sysInfo.get())
        SysInfo = nullptr;
    m_sysInfo.reset();
    m_module.reset();
}

void TfrmMakeEmptyDb::btnSelectDirClick()
{
    // Disabled before the dialog: the writing lets events through, and a run makes at most
    // one database.
    btnSelectDir->setEnabled(false);
    const QString prompt = QStringLiteral("Selecteer de map. Huidige map:\n") + m_currentFolder;
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QFileInfo(start).isDir()) // a missing start folder would be offered as the choice
        start = QDir::homePath();
    QString chosen;
    // m_module is empty once FormClose has run, so it is tested after the dialog, just before it
    // is dereferenced.
    if (!BrowseForFolder(this, prompt, &chosen, start) || !m_module)
        return;
    m_currentFolder = files::folderWithSlash(chosen);
    bool shown = false;
    QString aside;
    const db::Result made =
        MakeEmptyDatabase(*m_module, m_currentFolder, m_programFolder, &shown, &aside);
    // The grower's data are not lost: where they went, and what took their place.
    if (!aside.isEmpty()) {
        QString text =
            QStringLiteral("De database was beschadigd. De oude gegevens staan nu in:\n") + aside;
        // A database can have been set aside although making the new tables failed after that; the
        // box then names the old data alone, and the failure follows in its own box.
        if (made.ok())
            text += QStringLiteral("\nEr is een nieuwe, lege database gemaakt:\n") +
                    QFileInfo(db::Database::filePath(m_currentFolder)).absoluteFilePath();
        ShowMessageBox(text, windowTitle(), false, 0);
    }
    if (!made.ok()) {
        // shown is true when the import of "Normalen.dat" has already put up its own box; a second
        // one would tell the same failure again.
        if (!shown)
            ShowMessageBox(made.error, windowTitle(), false, 2);
        // After a success the button stays disabled; a failed run may be tried again, in the same
        // folder or another.
        btnSelectDir->setEnabled(true);
    }
}
