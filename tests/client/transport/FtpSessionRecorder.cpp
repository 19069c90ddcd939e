/*
 * Gathers the signals of a clsFTP in lists, so that a test can check after a blocking call what
 * was reported. The constructor connects each signal to a lambda that appends to its own list,
 * logIn sets up and opens the session, and clear empties the lists between two steps of a test.
 * The remaining methods turn the lists into text to compare or print. Order is kept within a list,
 * but not between one list and another.
 */
#include "tests/client/transport/FtpSessionRecorder.h"

FtpSessionRecorder::FtpSessionRecorder()
{
    // A Start has no result; the false stored here is a filler that stepTexts leaves out.
    QObject::connect(&ftp, &clsFTP::Start, &ftp, [this](int action, const QString &text) {
        steps.push_back({QStringLiteral("Start"), action, text, false});
    });
    QObject::connect(&ftp, &clsFTP::Complete, &ftp,
                     [this](int action, const QString &text, bool success) {
                         steps.push_back({QStringLiteral("Complete"), action, text, success});
                     });
    QObject::connect(&ftp, &clsFTP::Error, &ftp, [this](int action, const FtpErrorInfo &error) {
        errors.emplace_back(action, error);
    });
    QObject::connect(&ftp, &clsFTP::Message, &ftp,
                     [this](const QString &text, int type) { messages.emplace_back(text, type); });
    QObject::connect(&ftp, &clsFTP::Progress, &ftp,
                     [this](int action, const QString &text, qint64 bytes, qint64 total,
                            double rate, float percent) {
                         progress.push_back({action, text, bytes, total, rate, percent});
                     });
    QObject::connect(&ftp, &clsFTP::DebugDirectoryListItem, &ftp,
                     [this](const QString &line) { listItems << line; });
}

bool FtpSessionRecorder::logIn(int port, const QString &user, const QString &password)
{
    ftp.setRemoteServer(QStringLiteral("127.0.0.1"));
    ftp.setRemotePort(port);
    ftp.setUserName(user);
    ftp.setPassword(password);
    // In passive mode the client opens the data connections too.
    ftp.setPassiveMode(true);
    return ftp.Connect();
}

void FtpSessionRecorder::clear()
{
    steps.clear();
    errors.clear();
    messages.clear();
    progress.clear();
    listItems.clear();
}

QStringList FtpSessionRecorder::commandsSent() const
{
    QStringList commands;
    for (const auto &[text, type] : messages) {
        // Type 0 marks the commands, but the message of a cancelled action has type 0 as well and
        // would appear here. Trimming removes white space around the text.
        if (type == 0)
            commands << text.trimmed();
    }
    return commands;
}

QStringList FtpSessionRecorder::stepTexts() const
{
    QStringList texts;
    for (const Step &s : steps) {
        QString line =
            s.event + QLatin1Char(' ') + QString::number(s.action) + QLatin1Char(' ') + s.text;
        // Only a Complete gets the closing 1 or 0.
        if (s.event == QLatin1String("Complete"))
            line += s.success ? QStringLiteral(" 1") : QStringLiteral(" 0");
        texts << line;
    }
    return texts;
}

std::string FtpSessionRecorder::transcript() const
{
    std::string out;
    // Messages come first and errors after them, so the output does not show at which message an
    // error arose.
    for (const auto &[text, type] : messages)
        out += std::to_string(type) + " " + text.toStdString() + "\n";
    for (const auto &[action, e] : errors) {
        out += "error " + std::to_string(action) + ": " + std::to_string(e.number) + " " +
               e.description.toStdString() + " / " + e.procedure.toStdString() + "\n";
    }
    return out;
}
