#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What the dial-up classes ask the user: the password of a dial, and a new or changed entry.
// The program shows dialogs; a test answers from a script.
class RasPrompts
{
public:
    struct PasswordAnswer
    {
        QString Password; // empty when the user cancelled
        bool Save = false;
    };
    struct NewEntry
    {
        QString Name;
        QByteArray Options;
    };
    // The text that refuses a proposed name, empty when it may be used.
    using NameCheck = std::function<QString(const QString &name)>;

    virtual ~RasPrompts() = default;
    virtual PasswordAnswer AskPassword() = 0;
    // Nothing when the user cancelled.
    virtual std::optional<NewEntry> CreateEntry(QWidget *owner, const NameCheck &check) = 0;
    virtual std::optional<QByteArray> EditEntry(QWidget *owner, const QString &name,
                                                const QByteArray &options) = 0;
    // Around a dial that blocks until it has ended: the program shows the wait pointer.
    virtual void DialStarting() {}
    virtual void DialEnded() {}
};
