/*
 * Runs each dial-up prompt as a dialog on the stack and copies its contents out before it is
 * destroyed. A cancelled entry dialog gives nullopt, so the caller can tell it from an entry with
 * empty options.
 */
#include "client/windows/QtRasPrompts.h"

#include "client/windows/RasEntryDialog.h"
#include "client/windows/frmPassword.h"

#include <QCursor>
#include <QGuiApplication>

RasPrompts::PasswordAnswer QtRasPrompts::AskPassword()
{
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    frmPassword prompt;
    prompt.exec();
    QGuiApplication::restoreOverrideCursor();
    // The result of exec is not looked at; the answer is whatever the form holds once it has
    // closed.
    return {prompt.Password(), prompt.SavePassword()};
}

std::optional<RasPrompts::NewEntry> QtRasPrompts::CreateEntry(QWidget *owner,
                                                              const NameCheck &check)
{
    RasEntryDialog dialog(check, owner);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return NewEntry{dialog.EntryName(), dialog.Options()};
}

std::optional<QByteArray> QtRasPrompts::EditEntry(QWidget *owner, const QString &name,
                                                  const QByteArray &options)
{
    RasEntryDialog dialog(name, options, owner);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Options();
}

void QtRasPrompts::DialStarting()
{
    // Without a GUI application there is no pointer to change, so the cast gives null and nothing
    // happens.
    if (qobject_cast<QGuiApplication *>(qApp))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtRasPrompts::DialEnded()
{
    // Takes one pointer off Qt's stack, so it has to be paired with one DialStarting.
    if (qobject_cast<QGuiApplication *>(qApp))
        QGuiApplication::restoreOverrideCursor();
}
