#pragma once

#include "client/transport/clsFTP.h"

#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

// One clsFTP and everything it reported.
class FtpSessionRecorder
{
public:
    // A Start ("Start") or a Complete ("Complete") of an operation.
    struct Step
    {
        QString event;
        int action;
        QString text;
        bool success;
    };
    struct ProgressReport
    {
        int action;
        QString text;
        qint64 bytes;
        qint64 total;
        double rate;
        float percent;
    };

    clsFTP ftp;
    std::vector<Step> steps;
    std::vector<std::pair<int, FtpErrorInfo>> errors;
    std::vector<std::pair<QString, int>> messages;
    std::vector<ProgressReport> progress;
    QStringList listItems;

    FtpSessionRecorder();

    // Log-in on 127.0.0.1; the result of Connect.
    bool logIn(int port, const QString &user, const QString &password);
    // Forgets what was reported so far.
    void clear();

    // The commands the client reported sending.
    QStringList commandsSent() const;
    // The steps as "Start 15 name" or "Complete 15 name 1".
    QStringList stepTexts() const;
    // Everything reported, for failure output.
    std::string transcript() const;
};
