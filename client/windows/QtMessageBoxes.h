#pragma once

#include "client/base/MessageBoxes.h"

#include <QMessageBox>
#include <QPointer>

#include <vector>

// The client's boxes as modal Qt message boxes, shown with the normal arrow pointer. In an
// unattended run (TRV waits for its end) no box waits for a click: one that only tells is shown
// and left standing while the run goes on, and a question is answered as its close box answers.
class QtMessageBoxes : public MessageBoxes
{
public:
    explicit QtMessageBoxes(QString programTitle, bool unattended = false)
        : m_title(std::move(programTitle)), m_unattended(unattended)
    {
    }
    // Takes the boxes still standing with it.
    ~QtMessageBoxes() override;
    QtMessageBoxes(const QtMessageBoxes &) = delete;
    QtMessageBoxes &operator=(const QtMessageBoxes &) = delete;

    int Show(const QString &prompt, int style, const QString &title) override;

private:
    QString m_title;
    bool m_unattended;
    std::vector<QPointer<QMessageBox>> m_standing;
};
