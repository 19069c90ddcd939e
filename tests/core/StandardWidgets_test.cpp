/*
 * Checks the message boxes and the helpers that search lists and enable or colour controls. A
 * modal box blocks its caller, so each box test first queues an answerer, which later runs from
 * the box's own event loop, records what the box shows and presses a button. The other tests read
 * the widgets' state straight after each call.
 */
#include "core/Errorhandling.h"
#include "core/widgets/StandardWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Answers the next modal box with the given button after recording it.
struct BoxSeen {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Call it before the box opens. `seen` must outlive the box, and the box must offer `answer`,
// since button() returns null for one it lacks.
void answerNextBox(BoxSeen *seen, QMessageBox::StandardButton answer)
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The box may not be up yet; a fresh zero timer looks again on a later turn of the event
        // loop.
        if (!box) {
            answerNextBox(seen, answer);
            return;
        }
        seen->text = box->text();
        seen->title = box->windowTitle();
        seen->icon = box->icon();
        // The list is appended to, so a BoxSeen used for a second box holds the buttons of both.
        for (QAbstractButton *b : box->buttons())
            seen->buttons << box->standardButton(b);
        if (box->defaultButton())
            seen->defaultButton = box->standardButton(box->defaultButton());
        box->button(answer)->click();
    });
}

} // namespace

TEST(StandardWidgets, QuestionBoxWithCancelPreselectsCancel)
{
    BoxSeen seen;
    answerNextBox(&seen, QMessageBox::Cancel);
    EXPECT_FALSE(ShowMessageBox("Doorgaan?", "Vraag", true, 3));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.title, "Vraag");
    EXPECT_EQ(seen.buttons.size(), 2);
    EXPECT_EQ(seen.defaultButton, QMessageBox::Cancel);

    answerNextBox(&seen, QMessageBox::Ok);
    EXPECT_TRUE(ShowMessageBox("Klaar", "Info", false, 2));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

TEST(StandardWidgets, ErrorBoxFromAnotherThreadIsShownOnTheMainThread)
{
    InstallMessageBoxErrorSink();
    BoxSeen seen;
    answerNextBox(&seen, QMessageBox::Ok);
    std::thread([] { ShowLastError("Algemene leesfout  ", "x.inf"); }).join(); // does not block
    // The box opens from the main thread's event queue, which has to be run here; the limit of 100
    // rounds ends the wait if no box comes.
    for (int i = 0; i < 100 && seen.text.isEmpty(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    SetErrorSink({});
    EXPECT_EQ(seen.title, "Fout");
    EXPECT_EQ(seen.text, " Algemene leesfout  : (x.inf) ");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

TEST(StandardWidgets, ListSearchesByObjectAndText)
{
    int a = 0, b = 0, c = 0;
    QComboBox combo;
    combo.addItem("a", QVariant::fromValue(reinterpret_cast<quintptr>(&a)));
    combo.addItem("b", QVariant::fromValue(reinterpret_cast<quintptr>(&b)));
    EXPECT_EQ(IndexOfObject(&combo, &b), 1);
    // An object that is not there gives 0, not -1.
    EXPECT_EQ(IndexOfObject(&combo, &c), 0);

    QListWidget list;
    for (auto [text, object] : {std::pair{"Noord", &a}, std::pair{"Zuid", &b}}) {
        auto *item = new QListWidgetItem(text, &list);
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    }
    EXPECT_TRUE(SelectListItemByObject(&list, &b, true));
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_FALSE(SelectListItemByObject(&list, &c, true));
    // With false the call reports the match but leaves the current row at 1; with true it moves to
    // 0.
    EXPECT_TRUE(SelectListItemByText(&list, "Noord", false));
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_TRUE(SelectListItemByText(&list, "Noord", true));
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_FALSE(SelectListItemByText(&list, "noord", true));
}

TEST(StandardWidgets, EnablesChildrenButTheExceptedOne)
{
    QWidget container;
    auto *one = new QLineEdit(&container);
    auto *two = new QLineEdit(&container);
    two->setInputMask("99:99");
    auto *keep = new QPushButton(&container);
    // The 3 takes in the excepted button, which stays enabled.
    EXPECT_EQ(EnableChildControls(&container, keep, false), 3);
    EXPECT_FALSE(one->isEnabled());
    EXPECT_FALSE(two->isEnabled());
    EXPECT_TRUE(keep->isEnabled());

    SetControlsEnabled(&container, true, true);
    EXPECT_TRUE(one->isEnabled());
    EXPECT_EQ(one->palette().color(QPalette::Active, QPalette::Base), QApplication::palette().color(QPalette::Active, QPalette::Base));
    // A disabled edit gets the button colour as its base, in the active colour group too.
    SetControlsEnabled(one, false, false);
    EXPECT_EQ(one->palette().color(QPalette::Active, QPalette::Base),
              QApplication::palette().color(QPalette::Active, QPalette::Button));

    // The edit with an input mask gets its text in the button colour; the plain one keeps its own.
    SetMaskEditColours(&container, false);
    EXPECT_EQ(two->palette().color(QPalette::Active, QPalette::Text),
              QApplication::palette().color(QPalette::Active, QPalette::Button));
    EXPECT_EQ(one->palette().color(QPalette::Active, QPalette::Text), QApplication::palette().color(QPalette::Active, QPalette::Text));
}
