#pragma once

#include "client/session/HangUpQuestion.h"
#include "client/session/SessionSequencer.h"
#include "client/session/SessionView.h"
#include "tests/client/session/SessionHarness.h"
#include "tests/client/transport/DialupTestSupport.h"
#include "tests/platform/FakePpp.h"
#include "tests/support/PeerProcess.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include <memory>
#include <optional>
#include <vector>

namespace feedbacktest {

// The time of the server's files: noon UTC keeps the listed date in every time zone.
inline const QDateTime kServerTime(QDate(2023, 6, 1), QTime(12, 0), Qt::UTC);

// The session window as the session drives it: what it shows now, and the captions, pictures
// and statuses in the order they came.
class RecordingView : public SessionView
{
public:
    void SetStatus(const QString &text) override;
    void SetFileName(const QString &text) override;
    void SetFileNo(const QString &text) override { fileNo = text; }
    void SetRate(const QString &text) override { rate = text; }
    void SetProgressAmount(const QString &text, bool visible) override;
    void initpbar() override;
    void SetSegmentVisible(int index, bool visible) override;
    void SetCaption(const QString &text, bool toolTip) override;
    void ShowPicture(Picture picture) override;
    void SetQuitEnabled(bool enabled) override { quitEnabled = enabled; }
    void SetBusyPointer(bool value) override { busy = value; }
    void Repaint() override {}
    void ShowTrayIcon(bool shown) override
    {
        trayShown = shown;
        trayEverShown = trayEverShown || shown;
    }
    void SetTrayChoice(bool checked, bool enabled) override;
    void ShowWindow() override { shown = true; }
    void PlaceOnTop() override { onTop = true; }
    void ArrangeDebugList(bool shown) override { debugList = shown; }
    void Unloaded() override { ++unloaded; }

    // The visible segments as a count, -1 when they are not the first ones without a gap.
    int VisibleSegments() const;

    QString status, fileName, fileNo, rate, amount;
    bool amountVisible = false;
    std::vector<bool> segments;
    QStringList statuses, fileNames, captions, toolTips, pictures;
    bool quitEnabled = false, busy = false, trayShown = false, shown = false, onTop = false;
    bool debugList = false, trayChecked = false, trayEnabled = false, trayEverShown = false;
    int unloaded = 0;
    // Runs whenever txtFileName changes, to act at a chosen moment of the session.
    std::function<void(const QString &)> onFileName;
};

// Whether the lines hold the wanted ones in this order, others between them allowed; a test
// failure names the first one missing.
testing::AssertionResult inOrder(const QStringList &lines, const QStringList &wanted);

// Answers the hang-up question from a script: per question whether to hang up (nothing: the
// dialog closed without an answer) and whether to ask again.
class ScriptedQuestion : public HangUpQuestion
{
public:
    struct Answer
    {
        std::optional<bool> hangUp;
        bool dontAskAgain = false;
    };
    void Ask(ClientSettings &settings) override;

    std::vector<Answer> answers; // Yes when run out
    int asked = 0;
};

// One session of the sequencer in a temporary program folder: an FTP server on 127.0.0.1, a
// fake ppp world for the dial-up engine, the window recorded and the hang-up question scripted.
class SessionFixture
{
public:
    // The server's user for the settings below: "bob@example.nl" logs in as "bob.example.nl"
    // with the session password made of the client's password and the default fixed parts.
    static QString SessionLogIn();
    static QString ServerLogin() { return QStringLiteral("bob.example.nl:") + SessionLogIn(); }

    explicit SessionFixture(const QString &commandLine = QString());

    // pyftpdlib on the server folder, with further options.
    bool startServer(const QStringList &options = QStringList());
    // The scripted server of fault scenarios.
    bool startFaultServer(const QString &scenario);
    // A port where nothing listens.
    void pointAtNoServer();
    // The dial-up engine, dialling as behaviour says; installed or not.
    void makeEngine(FakePpp::Dial behaviour = FakePpp::Dial::Up, bool installed = true);
    // The network as the session sees it (default: the local network).
    void setNet(const basetest::NetFixture &net) { m_net = net; }
    SessionSequencer &sequencer();
    // "kdxclient.ini" as the settings dialog leaves it, with the server's port, which only the
    // file's owner sets.
    void writeSettingsFile();
    // Loads the session and waits until the window has unloaded; false when it did not.
    bool runToEnd(int timeoutMs = 30000);
    // The next runToEnd() runs a new session on the same folders and settings, as the program's
    // next start does; the window's record starts afresh.
    void nextSession();

    QString remote(const QString &relative) const { return serverRoot.filePath(relative); }
    QString path(const QString &relative) const { return run.path(relative); }
    QStringList logLines() const { return run.logLines(); }

    sessiontest::SessionRun run;
    QTemporaryDir serverRoot;
    testsupport::PeerProcess server;
    FakePpp ppp;
    dialuptest::ScriptedPrompts prompts;
    std::unique_ptr<clsRas> engine;
    RecordingView view;
    ScriptedQuestion question;

private:
    basetest::NetFixture m_net = basetest::NetFixture::Lan();
    std::unique_ptr<SessionSequencer> m_sequencer;
};

} // namespace feedbacktest
