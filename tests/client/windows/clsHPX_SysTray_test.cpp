/*
 * Checks clsHPX_SysTray, which keeps one notification record and passes it to a TrayShell to add,
 * change or remove the icon. Most tests plug in a recording shell that answers from a queue, so
 * they can see what was sent and what happens on refusal. The last one uses QtTrayShell and
 * follows a click back to the owner as a posted message. Changes are sent only while the icon is
 * shown, and the tray's destructor removes an icon that is still there.
 */
#include "client/windows/QtTrayShell.h"
#include "client/windows/clsHPX_SysTray.h"
#include "platform/messages/PostedMessage.h"

#include <QCoreApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// The notification area as a test answers for it: every call kept, answers from a queue
// (1 when it has run out).
class RecordingShell : public TrayShell
{
public:
    // The icon is kept as its cache key, which copies of a QIcon share, so it can be compared with
    // the icon that was set.
    struct Call
    {
        int message;
        quint32 flags;
        QString tip;
        qint64 icon;
        QObject *owner;
    };
    // Records the call before answering, so refused calls are counted too. An answer of 0 means
    // refusal.
    qint32 Shell_NotifyIcon(int message, const NotifyIconData &data) override
    {
        calls->push_back({message, data.uFlags, data.szTip, data.hIcon.cacheKey(), data.hWnd});
        if (answers->empty())
            return 1;
        const qint32 answer = answers->front();
        answers->erase(answers->begin());
        return answer;
    }
    // Shared because the shell itself is moved into the tray: a test keeps its own pointer and can
    // still read the calls after the tray is destroyed.
    std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();
    std::shared_ptr<std::vector<qint32>> answers = std::make_shared<std::vector<qint32>>();
};

QIcon icon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Collects the messages posted to it.
class Owner : public QObject
{
public:
    bool event(QEvent *event) override
    {
        // The type is checked before the cast below, which would be invalid for another kind of
        // event; those go to the base class.
        if (event->type() != PostedMessage::eventType())
            return QObject::event(event);
        const auto *m = static_cast<PostedMessage *>(event);
        received.push_back({m->msg(), m->wParam(), m->lParam()});
        return true;
    }
    std::vector<std::array<std::intptr_t, 3>> received;
};

} // namespace

TEST(SysTray, ChangesBeforeAddOnlyFillTheRecordThatAddSendsWhole)
{
    auto shell = std::make_unique<RecordingShell>();
    // Taken before the shell is moved away in the block below.
    auto calls = shell->calls;
    Owner owner;
    const QIcon red = icon(Qt::red);
    {
        clsHPX_SysTray tray(std::move(shell));
        EXPECT_EQ(tray.LastReturnCode(), 0);
        tray.SethwndOwner(&owner);
        tray.SetIcon(red);
        tray.SetToolTip("KDXClient");
        EXPECT_TRUE(calls->empty());

        ASSERT_TRUE(tray.Add());
        EXPECT_TRUE(tray.Shown());
        EXPECT_EQ(tray.LastReturnCode(), 1);
        ASSERT_EQ(calls->size(), 1u);
        EXPECT_EQ(calls->at(0).message, TrayShell::NIM_ADD);
        // 7 is 1 + 2 + 4: callback message, icon and tip together, so the first call carries the
        // whole record.
        EXPECT_EQ(calls->at(0).flags, 7u);
        EXPECT_EQ(calls->at(0).tip, "KDXClient");
        EXPECT_EQ(calls->at(0).icon, red.cacheKey());
        EXPECT_EQ(calls->at(0).owner, &owner);
    }
    // Destroyed while shown: the icon goes.
    ASSERT_EQ(calls->size(), 2u);
    EXPECT_EQ(calls->at(1).message, TrayShell::NIM_DELETE);
    EXPECT_EQ(calls->at(1).flags, 7u);
}

TEST(SysTray, WhileShownEachChangeSendsOnlyItsOwnField)
{
    auto shell = std::make_unique<RecordingShell>();
    auto calls = shell->calls;
    clsHPX_SysTray tray(std::move(shell));
    ASSERT_TRUE(tray.Add());

    const QString seventy(70, QChar('x'));
    tray.SetToolTip(seventy);
    const QIcon blue = icon(Qt::blue);
    tray.SetIcon(blue);
    Owner owner;
    tray.SethwndOwner(&owner);

    // The add plus one call for each of the three changes.
    ASSERT_EQ(calls->size(), 4u);
    EXPECT_EQ(calls->at(1).message, TrayShell::NIM_MODIFY);
    EXPECT_EQ(calls->at(1).flags, 4u);
    // The tip is cut to 63 characters only in the record that is sent; ToolTip still returns all
    // 70.
    EXPECT_EQ(calls->at(1).tip, QString(63, QChar('x')));
    EXPECT_EQ(tray.ToolTip(), seventy);
    EXPECT_EQ(calls->at(2).flags, 2u);
    EXPECT_EQ(calls->at(2).icon, blue.cacheKey());
    // The owner is no field of its own: the flags stay as the last change left them.
    EXPECT_EQ(calls->at(3).flags, 2u);
    EXPECT_EQ(calls->at(3).owner, &owner);
}

TEST(SysTray, ARefusedCallGivesFalseAndKeepsTheShownState)
{
    auto shell = std::make_unique<RecordingShell>();
    auto calls = shell->calls;
    auto answers = shell->answers;
    {
        clsHPX_SysTray tray(std::move(shell));
        *answers = {0};
        EXPECT_FALSE(tray.Add());
        // After a refused add the tray counts as not shown, so the tip set next is stored but not
        // sent.
        EXPECT_FALSE(tray.Shown());
        EXPECT_EQ(tray.LastReturnCode(), 0);
        tray.SetToolTip("nothing sent");
        EXPECT_EQ(calls->size(), 1u);
    }
    // Never shown, so nothing to remove.
    EXPECT_EQ(calls->size(), 1u);

    auto second = std::make_unique<RecordingShell>();
    calls = second->calls;
    answers = second->answers;
    {
        clsHPX_SysTray tray(std::move(second));
        ASSERT_TRUE(tray.Add());
        *answers = {0, 0};
        // The first 0 refuses this call and the second refuses the removal; the queue is then
        // empty, so the destructor's attempt is answered with 1.
        EXPECT_FALSE(tray.Refresh());
        EXPECT_FALSE(tray.Delete());
        EXPECT_TRUE(tray.Shown());
    }
    // Still shown after the refused removal: destroying it tries again.
    ASSERT_EQ(calls->size(), 4u);
    EXPECT_EQ(calls->at(3).message, TrayShell::NIM_DELETE);
}

TEST(QtTray, ClicksReachTheOwnerAsTheCallbackMessageWithTheMouseMessage)
{
    Owner owner;
    {
        auto shell = std::make_unique<QtTrayShell>(true);
        // The tray takes over the shell, so this pointer is valid only while the tray lives.
        QtTrayShell *qt = shell.get();
        clsHPX_SysTray tray(std::move(shell));
        tray.SethwndOwner(&owner);
        tray.SetIcon(icon(Qt::green));
        tray.SetToolTip("Verbinden met internet");
        ASSERT_TRUE(tray.Add());
        ASSERT_NE(qt->TrayIcon(), nullptr);
        EXPECT_EQ(qt->TrayIcon()->toolTip(), "Verbinden met internet");
        tray.SetToolTip("Bestanden ophalen");
        EXPECT_EQ(qt->TrayIcon()->toolTip(), "Bestanden ophalen");

        // The signals are raised by hand, so the test needs no real click.
        emit qt->TrayIcon()->activated(QSystemTrayIcon::Trigger);
        emit qt->TrayIcon()->activated(QSystemTrayIcon::Context);
        // The messages are posted and not sent directly, so they reach the owner only when its
        // queue is emptied here.
        QCoreApplication::sendPostedEvents(&owner);
        ASSERT_EQ(owner.received.size(), 2u);
        // The callback message 512 comes first and the mouse message last: 514 is left button up,
        // 517 on the next line is right button up.
        EXPECT_EQ(owner.received[0], (std::array<std::intptr_t, 3>{512, 0, 514}));
        EXPECT_EQ(owner.received[1], (std::array<std::intptr_t, 3>{512, 0, 517}));

        ASSERT_TRUE(tray.Delete());
        EXPECT_EQ(qt->TrayIcon(), nullptr);
        // Once the icon has been removed there is nothing left to refresh.
        EXPECT_FALSE(tray.Refresh());
    }

    // A desktop without a notification area takes nothing.
    clsHPX_SysTray none(std::make_unique<QtTrayShell>(false));
    // The false given to the shell makes it refuse the add, which shows up as return code 0.
    EXPECT_FALSE(none.Add());
    EXPECT_EQ(none.LastReturnCode(), 0);
}
