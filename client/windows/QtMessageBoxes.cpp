#include "client/windows/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct ButtonSet
{
    QMessageBox::StandardButton buttons[3];
    int answers[3];
};

ButtonSet buttonsOf(int style)
{
    using B = QMessageBox::StandardButton;
    using A = MessageBoxes::Answer;
    switch (style & 7) {
    case MessageBoxes::OkCancel:
        return {{B::Ok, B::Cancel, B::NoButton}, {A::Ok, A::Cancel, 0}};
    case MessageBoxes::AbortRetryIgnore:
        return {{B::Abort, B::Retry, B::Ignore}, {A::Abort, A::Retry, A::Ignore}};
    case MessageBoxes::YesNoCancel:
        return {{B::Yes, B::No, B::Cancel}, {A::Yes, A::No, A::Cancel}};
    case MessageBoxes::YesNo:
        return {{B::Yes, B::No, B::NoButton}, {A::Yes, A::No, 0}};
    case MessageBoxes::RetryCancel:
        return {{B::Retry, B::Cancel, B::NoButton}, {A::Retry, A::Cancel, 0}};
    default:
        return {{B::Ok, B::NoButton, B::NoButton}, {A::Ok, 0, 0}};
    }
}

QMessageBox::Icon iconOf(int style)
{
    switch (style & 0x70) {
    case MessageBoxes::Critical:
        return QMessageBox::Critical;
    case MessageBoxes::Question:
        return QMessageBox::Question;
    case MessageBoxes::Exclamation:
        return QMessageBox::Warning;
    case MessageBoxes::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int QtMessageBoxes::Show(const QString &prompt, int style, const QString &title)
{
    QMessageBox box(iconOf(style), title.isEmpty() ? m_title : title, prompt);
    box.setObjectName(QStringLiteral("ShowMsg"));
    const ButtonSet set = buttonsOf(style);
    const int defaultIndex = (style & 0x300) >> 8;
    QAbstractButton *made[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (set.buttons[i] != QMessageBox::NoButton)
            made[i] = box.addButton(set.buttons[i]);
    }
    if (defaultIndex < 3 && made[defaultIndex])
        box.setDefaultButton(qobject_cast<QPushButton *>(made[defaultIndex]));
    if (style & SystemModal)
        box.setWindowModality(Qt::ApplicationModal);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
    for (int i = 0; i < 3; ++i) {
        if (made[i] && box.clickedButton() == made[i])
            return set.answers[i];
    }
    // Closed without a button: the platform answers Cancel where there is one, else the only one.
    for (int i = 0; i < 3; ++i) {
        if (set.answers[i] == Cancel)
            return Cancel;
    }
    return set.answers[0];
}
