#pragma once

#include <QString>
#include <QStringList>

// Where the dial-up layer finds the phonebook and the state of the links, and what it runs to
// dial and to hang up. The commands are argument lists; each word "NAME" stands for the entry.
struct DialupConfig
{
    QString peersFolder = QStringLiteral("/etc/ppp/peers");
    // Gets the password, when one is needed, on its standard input.
    QStringList dialCommand = {QStringLiteral("pon"), QStringLiteral("NAME")};
    QStringList hangUpCommand = {QStringLiteral("poff"), QStringLiteral("NAME")};
    int dialTimeOutMs = 90000;   // from the start of the dial until the link is up
    int hangUpTimeOutMs = 10000; // for the hang-up command to end
    int pollIntervalMs = 250;
    QString interfaceFolder = QStringLiteral("/sys/class/net");
    QString runFolder = QStringLiteral("/run"); // pppd's "<interface>.pid" files
    QString procFolder = QStringLiteral("/proc");

    // The command's words with every word "NAME" replaced by the entry's name.
    static QStringList forEntry(QStringList command, const QString &entry)
    {
        for (QString &word : command) {
            if (word == QLatin1String("NAME"))
                word = entry;
        }
        return command;
    }
};
