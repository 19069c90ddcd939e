/*
 * Turns a style number into a Qt message box and the button clicked back into an answer number.
 * Show first picks the button set; in an unattended run it either declines a question without
 * showing it or leaves a one-button notice standing, and otherwise it blocks until the box closes.
 * Notices left standing are tracked through guarded pointers, because the user may close and so
 * delete them before the destructor runs.
 */
#include "client/windows/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A button and its answer share an index, and slots without a button hold NoButton and 0 at the
// end, so a filled second slot means there is something to choose.
struct ButtonSet
{
    QMessageBox::StandardButton buttons[3];
    int answers[3];
};

ButtonSet buttonsOf(int style)
{
    using B = QMessageBox::StandardButton;
    using A = MessageBoxes::Answer;
    // The low three bits choose the buttons; a value without a case of its own gets a lone Ok.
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

// The answer of a box closed without a button: Cancel where there is one, else the only one.
int closedAnswer(const ButtonSet &set)
{
    for (const int answer : set.answers) {
        if (answer == MessageBoxes::Cancel)
            return answer;
    }
    return set.answers[0];
}

// Where nobody may be there to choose: the question declined, by Cancel or else by No.
int declinedAnswer(const ButtonSet &set)
{
    const int closed = closedAnswer(set);
    if (closed == MessageBoxes::Cancel)
        return closed;
    for (const int answer : set.answers) {
        if (answer == MessageBoxes::No)
            return answer;
    }
    // Neither Cancel nor No is there: Abort, Retry and Ignore give Abort, the first answer.
    return closed;
}

} // namespace

QtMessageBoxes::~QtMessageBoxes()
{
    // Boxes the user closed are already gone and their pointers null, which delete ignores.
    for (const QPointer<QMessageBox> &box : m_standing)
        delete box.data();
}

int QtMessageBoxes::Show(const QString &prompt, int style, const QString &title)
{
    const ButtonSet set = buttonsOf(style);
    if (m_unattended) {
        // More than one button makes it a question, which is answered at once without a box.
        if (set.buttons[1] != QMessageBox::NoButton)
            return declinedAnswer(set);
        auto *told = new QMessageBox(iconOf(style), title.isEmpty() ? m_title : title, prompt,
                                     QMessageBox::Ok);
        told->setObjectName(QStringLiteral("ShowMsg"));
        // Nobody holds on to this box once Show returns, so it frees itself when closed.
        told->setAttribute(Qt::WA_DeleteOnClose);
        told->setWindowModality(Qt::NonModal);
        told->show();
        // Drops the entries of boxes closed since, so that the list does not grow through a long
        // run.
        std::erase_if(m_standing, [](const QPointer<QMessageBox> &box) { return box.isNull(); });
        m_standing.emplace_back(told);
        return set.answers[0];
    }
    QMessageBox box(iconOf(style), title.isEmpty() ? m_title : title, prompt);
    box.setObjectName(QStringLiteral("ShowMsg"));
    // Bits 8 and 9 give the default button counted from zero: 0x100 gives 1, the second button,
    // and 0x300 gives 3, which is past the last slot and sets none.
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
    // An override pointer set earlier, such as the wait pointer of a dial, comes back with the
    // restore after exec.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
    for (int i = 0; i < 3; ++i) {
        if (made[i] && box.clickedButton() == made[i])
            return set.answers[i];
    }
    // No button was clicked, so the box was closed in another way.
    return closedAnswer(set);
}
