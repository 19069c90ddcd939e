/*
 * Checks a child window against a fake frame: which posted message reaches its handler, when its
 * MDI sub-window may close, and that the values an opener sets read back unchanged. Posted
 * messages and the deletion after a close arrive later, so the tests deliver events before they
 * look at the result.
 */
#include "core/widgets/TChildWindow.h"
#include "platform/messages/PostedMessage.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeChildWindow.h"
#include "tests/support/FakeMainFrame.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

using testsupport::FakeChildWindow;
using testsupport::FakeMainFrame;

namespace {

TEST(TChildWindow, OnlyTheSettingsChangedMessageReachesSettingsChanged)
{
    FakeMainFrame frame;
    FakeChildWindow child(frame, ChildWindowClass::Table, 2);
    // This message must leave no entry in calls, and the two equal ones after it must leave one
    // each: repeats are not merged.
    postMessage(&child, WM_USER + 16);
    postMessage(&child, TChildWindow::WM_SETTINGS_CHANGED);
    postMessage(&child, TChildWindow::WM_SETTINGS_CHANGED);
    testsupport::processEventsFor(20);
    EXPECT_EQ(child.calls, QStringList({"SettingsChanged", "SettingsChanged"}));
}

TEST(TChildWindow, SubWindowRefusesItsCloseWhileTheChildDraws)
{
    FakeMainFrame frame;
    QMdiArea area;
    // On the heap, because the sub-window becomes its parent and deletes it.
    auto *child = new FakeChildWindow(frame, ChildWindowClass::MapNl, 21);
    QMdiSubWindow *sub = area.addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMdiSubWindow> guard(sub);
    area.show();
    sub->show();

    child->drawing = true;
    EXPECT_FALSE(sub->close());
    testsupport::processEventsFor(20);
    // Fatal, since sub would dangle in the lines below.
    ASSERT_TRUE(guard);
    EXPECT_EQ(area.subWindowList().size(), 1);

    child->drawing = false;
    EXPECT_TRUE(sub->close());
    // WA_DeleteOnClose only posts the deletion; sending it by hand makes guard null without a
    // running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST(TChildWindow, KeepsWhatTheOpenerGives)
{
    FakeMainFrame frame;
    frame.areaWidth = 812;
    FakeChildWindow child(frame, ChildWindowClass::Text, 0);
    child.SetWindowNumber(3);
    child.SetCaption(QStringLiteral("Korte termijn verwachting -tekst- (3) "));
    child.SetPrintTitle(QStringLiteral("3-Uurlijkse verwachting"));
    EXPECT_EQ(child.WindowNumber(), 3);
    EXPECT_EQ(child.windowTitle(), QStringLiteral("Korte termijn verwachting -tekst- (3) "));
    EXPECT_EQ(child.PrintTitle(), QStringLiteral("3-Uurlijkse verwachting"));
    EXPECT_EQ(child.Frame().ChildAreaWidth(), 812);
}

} // namespace
