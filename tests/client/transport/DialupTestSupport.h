#pragma once

#include "client/transport/RasDialWindow.h"
#include "client/transport/RasPrompts.h"
#include "client/transport/clsRas.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/platform/FakePpp.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace dialuptest {

// Answers the dial-up prompts from a script and counts what was asked.
class ScriptedPrompts : public RasPrompts
{
public:
    PasswordAnswer AskPassword() override;
    std::optional<NewEntry> CreateEntry(QWidget *owner, const NameCheck &check) override;
    std::optional<QByteArray> EditEntry(QWidget *owner, const QString &name,
                                        const QByteArray &options) override;

    std::vector<PasswordAnswer> passwords; // one per question; cancelled when run out
    int passwordQuestions = 0;
    std::optional<NewEntry> newEntry;
    NameCheck check; // the check the last CreateEntry was given
    std::optional<QByteArray> editedOptions;
    QByteArray optionsShown;
};

// The session window as the dial progress sees it.
class RecordingWindow : public RasDialWindow
{
public:
    QObject *DialEventContext() override { return &context; }
    void ShowDialStatus(const QString &text) override { statuses << text; }
    void SetStepTimerEnabled(bool enabled) override { timer.push_back(enabled); }
    bool AbortSession() const override { return aborting; }

    QObject context;
    QStringList statuses;
    std::vector<bool> timer;
    bool aborting = false;
};

// A dial-up engine for the client run on the fake ppp world, its dials acting as behaviour
// says; without installed, dial-up networking counts as missing.
std::unique_ptr<clsRas> makeEngine(modMain &main, const FakePpp &ppp, RasPrompts &prompts,
                                   FakePpp::Dial behaviour, int timeOutMs = 5000,
                                   bool installed = true);

// A client run in a temporary program folder with a fake ppp world and the engine on it.
class EngineSetup
{
public:
    static QString Entry() { return QStringLiteral("KDX Inbellen"); }

    explicit EngineSetup(const QString &commandLine = QString());
    std::unique_ptr<clsRas> engine(FakePpp::Dial behaviour, int timeOutMs = 5000,
                                   bool installed = true);
    QString log() const;
    QStringList logLines() const;
    // The password the store keeps for the entry.
    QString storedPassword(const QString &entry = Entry()) const;

    QTemporaryDir program;
    basetest::ClientRun run;
    FakePpp ppp;
    ScriptedPrompts prompts;
};

} // namespace dialuptest
