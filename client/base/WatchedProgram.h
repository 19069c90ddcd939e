#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class ChildProcess;
class QTimer;
class modMain;

// A program started for the user that the client does not wait for but watches until it ends:
// one that ends on a failure, as the desktop's opener does where no program on the machine can
// show the file, is told in a box with the last line it wrote to its standard error. The watch
// lasts as long as its owner; a program still running then goes on by itself.
class WatchedProgram : public QObject
{
public:
    // Starts the command with the arguments added; one that cannot start is reported with the
    // source text. failure begins the box of a program that ends on a failure.
    static bool Start(modMain &main, const QString &sourceText, QStringList command,
                      const QStringList &arguments, const QString &failure, QObject *owner);
    ~WatchedProgram() override;

private:
    WatchedProgram(modMain &main, QString program, QString failure, QObject *owner);
    void Poll();
    QString LastErrorLine() const;

    modMain &m_main;
    QString m_program;
    QString m_failure;
    std::unique_ptr<ChildProcess> m_process;
    int m_errors = -1; // what the program writes to its standard error, nameless
    QTimer *m_poll;
};
