#pragma once

#include "client/transport/RasPrompts.h"

// The dial-up prompts as modal Qt dialogs.
class QtRasPrompts : public RasPrompts
{
public:
    // Shown with the normal arrow pointer, whatever the pointer was.
    PasswordAnswer AskPassword() override;
    std::optional<NewEntry> CreateEntry(QWidget *owner, const NameCheck &check) override;
    std::optional<QByteArray> EditEntry(QWidget *owner, const QString &name,
                                        const QByteArray &options) override;
    // The wait pointer while a dial blocks.
    void DialStarting() override;
    void DialEnded() override;
};
