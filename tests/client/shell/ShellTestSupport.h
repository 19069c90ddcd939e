#pragma once

#include "client/shell/ClientEnvironment.h"
#include "client/shell/ClientSettings.h"
#include "client/shell/LogEcho.h"
#include "client/shell/MessageBoxes.h"
#include "client/shell/modMain.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace shelltest {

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

// The cipher's alphabet in code-point order: a blank is position 0, "~" 94, "ë" 95, "ï" 96.
QString asciiOrder();

// Reads a file as Windows-1252 text.
QString readText(const QString &path);

} // namespace shelltest
