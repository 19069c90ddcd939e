#pragma once

#include "client/base/ClientEnvironment.h"
#include "client/base/ClientSettings.h"
#include "client/base/LogEcho.h"
#include "client/base/MessageBoxes.h"
#include "client/base/modIsNetConnect.h"
#include "client/base/modMain.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace basetest {

// Records every box and answers from a script (Ok when the script has run out).
class ScriptedBoxes : public MessageBoxes
{
public:
    struct Box
    {
        QString prompt;
        int style;
        QString title;
    };
    int Show(const QString &prompt, int style, const QString &title) override;
    QStringList Prompts() const;
    QStringList Titles() const;

    std::vector<Box> shown;
    std::vector<std::function<int()>> answers;
};

class RecordingEcho : public LogEcho
{
public:
    void InsertFirst(const QString &line) override { lines.prepend(line); }
    int Count() const override { return static_cast<int>(lines.size()); }
    void RemoveLast() override { lines.removeLast(); }
    QStringList lines;
};

// A client run in a temporary program folder with a clock the test sets.
class ClientRun
{
public:
    explicit ClientRun(const QString &programFolder, const QString &commandLine = QString());

    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(14, 3, 7));
    ClientSettings settings;
    ScriptedBoxes boxes;
    modMain main;

    QString file(const QString &relative) const;
};

// A routing table and interface folder as Linux shows them, and a dial tool when pppd is said
// to be installed.
struct NetFixture
{
    struct Interface
    {
        const char *name;
        int type;
        const char *flags;
        const char *state;
        bool defaultRoute;
    };

    NetFixture(const std::vector<Interface> &interfaces, bool pppd);
    // Through the local network, or through a modem (ppp0) with dial-up installed.
    static NetFixture Lan();
    static NetFixture Modem();
    // The system as it is now: these interfaces and routes only.
    void Write(const std::vector<Interface> &interfaces, bool pppd);
    static std::vector<Interface> LanInterfaces();
    static std::vector<Interface> ModemInterfaces();

    std::shared_ptr<QTemporaryDir> dir = std::make_shared<QTemporaryDir>();
    modIsNetConnect::Sources sources;
};

// The cipher's alphabet in code-point order: a blank is position 0, "~" 94, "ë" 95, "ï" 96.
QString asciiOrder();

// Writes the file and gives it the last-change time.
bool writeFileAt(const QString &path, const QByteArray &bytes, const QDateTime &modified);

// Reads a file as Windows-1252 text.
QString readText(const QString &path);

} // namespace basetest
