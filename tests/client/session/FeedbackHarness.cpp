/*
 * Lets a test run a complete session without a window, a phone line or a user, and look afterwards
 * at what the session did. The fixture fills in settings for a local server, builds the dial-up
 * engine and the sequencer when first needed, and waits until the view reports that it has
 * unloaded. Meanwhile the view records what it is told and the question answers from a script. The
 * sequencer holds on to the engine, the view and the question, so it is dropped before the engine
 * is replaced or the view is reset.
 */
#include "tests/client/session/FeedbackHarness.h"

#include "client/base/ClientSettings.h"
#include "client/base/ClientSettingsFile.h"
#include "client/session/SessionProgress.h"
#include "platform/ini/IniFile.h"
#include "tests/support/Canary.h"
#include "tests/support/EventLoopWait.h"

#include <QDir>
#include <QLocale>
#include <QTcpServer>

namespace feedbacktest {

// Only changes enter the history, so a status repeated many times counts once. The starting text
// is empty, so an empty first status is not recorded either.
void RecordingView::SetStatus(const QString &text)
{
    if (text != status)
        statuses << text;
    status = text;
}

void RecordingView::SetFileName(const QString &text)
{
    if (text != fileName)
        fileNames << text;
    fileName = text;
    // Runs after the name is stored and on each call, also when the text is the same as before; a
    // callback that should act once has to see to that itself.
    if (onFileName)
        onFileName(text);
}

void RecordingView::SetProgressAmount(const QString &text, bool visible)
{
    amount = text;
    amountVisible = visible;
}

void RecordingView::initpbar()
{
    segments.assign(SessionProgress::Segments, false);
}

void RecordingView::SetSegmentVisible(int index, bool visible)
{
    // at() throws for an index outside the bar, and also when initpbar has not sized it yet; a
    // negative index becomes a huge one and throws too.
    segments.at(static_cast<size_t>(index)) = visible;
}

void RecordingView::SetCaption(const QString &text, bool toolTip)
{
    captions << text;
    if (toolTip)
        toolTips << text;
}

void RecordingView::ShowPicture(Picture picture)
{
    // The enum value is the index, so the order and number of these names must follow Picture.
    static const char *const names[] = {"Picz", "Picuz", "PicDl", "PicUl"};
    pictures << QLatin1String(names[static_cast<int>(picture)]);
}

void RecordingView::SetTrayChoice(bool checked, bool enabled)
{
    trayChecked = checked;
    trayEnabled = enabled;
}

// Counts from the left up to the first gap, then looks for stragglers: on, on, off gives 2; on,
// off, on gives -1; an empty bar gives 0.
int RecordingView::VisibleSegments() const
{
    int count = 0;
    while (count < static_cast<int>(segments.size()) && segments[static_cast<size_t>(count)])
        ++count;
    for (size_t i = static_cast<size_t>(count); i < segments.size(); ++i) {
        if (segments[i])
            return -1;
    }
    return count;
}

testing::AssertionResult inOrder(const QStringList &lines, const QStringList &wanted)
{
    qsizetype at = 0;
    for (const QString &line : wanted) {
        while (at < lines.size() && lines[at] != line)
            ++at;
        if (at == lines.size()) {
            return testing::AssertionFailure()
                   << "missing, or out of order: \"" << line.toStdString() << "\" in\n  "
                   << lines.join("\n  ").toStdString();
        }
        // Steps past the line just matched, so a text wanted twice must also occur twice.
        ++at;
    }
    return testing::AssertionSuccess();
}

void ScriptedQuestion::Ask(ClientSettings &settings)
{
    const Answer answer = static_cast<size_t>(asked) < answers.size()
                              ? answers[static_cast<size_t>(asked)]
                              : Answer{true, false};
    ++asked;
    // A dialog closed without an answer leaves the setting as it was, whereas the choice not to be
    // asked again is written each time.
    if (answer.hangUp)
        settings.RasAutoDisconnect = *answer.hangUp;
    settings.RasNoCheckDisconnect = answer.dontAskAgain;
}

SessionFixture::SessionFixture(const QString &commandLine) : run(commandLine)
{
    // The numbers the tests read are written the English way, whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ClientSettings &s = run.settings;
    run.setRow(25, QStringLiteral("Corvell"), QStringLiteral("TrvInBox"),
               QStringLiteral("replace"));
    s.Url = QStringLiteral("127.0.0.1");
    s.Password = QLatin1String(canary::kClientPassword);
    s.TimeOut = 10;
    s.Passive = true;
    s.ConnectionType = 0;
    s.KDXConnection = dialuptest::EngineSetup::Entry();
    QDir().mkpath(remote(QStringLiteral("upload")));
}

QString SessionFixture::SessionLogIn()
{
    // Spelt out: the form the server expects, not the one the code builds.
    const QString password = QLatin1String(canary::kClientPassword);
    // With the password "abcdef" this gives "abkdefxs".
    return password.left(2) + QStringLiteral("kd") + password.right(2) + QStringLiteral("xs");
}

bool SessionFixture::startServer(const QStringList &options)
{
    if (!server.start(testsupport::PeerProcess::script(QStringLiteral("ftp_server.py")),
                      QStringList{QStringLiteral("--root"), serverRoot.path(),
                                  QStringLiteral("--user"), ServerLogin(),
                                  QStringLiteral("--quiet")} +
                          options))
        return false;
    run.settings.Port = server.port();
    return true;
}

bool SessionFixture::startFaultServer(const QString &scenario)
{
    if (!server.start(testsupport::PeerProcess::script(QStringLiteral("ftp_faults.py")),
                      {scenario}))
        return false;
    run.settings.Port = server.port();
    return true;
}

void SessionFixture::pointAtNoServer()
{
    // Port 0 makes the system pick a free port. The probe closes on return, so a connection to
    // that port finds no listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    run.settings.Port = probe.serverPort();
}

void SessionFixture::makeEngine(FakePpp::Dial behaviour, bool installed)
{
    // Must come first: the sequencer refers to the engine that the next line replaces.
    m_sequencer.reset();
    engine = dialuptest::makeEngine(run.main, ppp, prompts, behaviour, 5000, installed);
}

SessionSequencer &SessionFixture::sequencer()
{
    if (!engine)
        makeEngine();
    // Built once and then kept, so setNet only has effect before the first call or after the
    // sequencer was dropped.
    if (!m_sequencer) {
        m_sequencer = std::make_unique<SessionSequencer>(run.main, *engine, view, question,
                                                         modIsNetConnect(m_net.sources));
    }
    return *m_sequencer;
}

void SessionFixture::writeSettingsFile()
{
    ClientSettingsFile(run.main).WriteIniFile();
    // Opened after WriteIniFile, so the port is added to the settings just written.
    IniFile ini(path(QStringLiteral("kdxclient.ini")));
    ini.writeString(QStringLiteral("Server"), QStringLiteral("Port"),
                    QString::number(run.settings.Port));
    ini.save();
}

bool SessionFixture::runToEnd(int timeoutMs)
{
    sequencer().Form_Load();
    return testsupport::waitFor([this] { return view.unloaded > 0; }, timeoutMs);
}

void SessionFixture::nextSession()
{
    m_sequencer.reset();
    // Clears the unloaded count, without which the next runToEnd would return at once. It also
    // removes a callback set in onFileName.
    view = RecordingView();
}

} // namespace feedbacktest
