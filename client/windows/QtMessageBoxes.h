#pragma once

#include "client/base/MessageBoxes.h"

// The client's boxes as modal Qt message boxes, shown with the normal arrow pointer.
class QtMessageBoxes : public MessageBoxes
{
public:
    explicit QtMessageBoxes(QString programTitle) : m_title(std::move(programTitle)) {}
    int Show(const QString &prompt, int style, const QString &title) override;

private:
    QString m_title;
};
