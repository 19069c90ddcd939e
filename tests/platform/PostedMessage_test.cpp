/*
 * Posts messages from a worker thread to an object of the test's thread and checks what arrives.
 * The receiver copies each message into a list as Qt delivers it. No event loop runs, so nothing
 * arrives until the test flushes the queue with sendPostedEvents.
 */
#include "platform/messages/PostedMessage.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

class Receiver : public QObject
{
public:
    struct Seen
    {
        int msg;
        std::intptr_t wParam, lParam;
        bool onOwnThread;
        QString text;
    };
    std::vector<Seen> seen;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != PostedMessage::eventType())
            return QObject::event(e);
        // The check on the type above makes this cast valid. Qt deletes the event after delivery,
        // so the values are copied out.
        const auto *m = static_cast<PostedMessage *>(e);
        seen.push_back(
            {m->msg(), m->wParam(), m->lParam(), QThread::currentThread() == thread(), m->text()});
        return true;
    }
};

} // namespace

TEST(PostedMessage, ArrivesOnTheReceiversThreadInOrder)
{
    Receiver receiver;
    std::thread worker([&] {
        postMessage(&receiver, WM_USER + 16, 5, 1234);
        postMessage(&receiver, WM_USER + 20, 50);
    });
    // After the join both messages are queued, so one flush on this thread delivers them.
    worker.join();
    QCoreApplication::sendPostedEvents(&receiver);
    ASSERT_EQ(receiver.seen.size(), 2u);
    // WM_USER is 0x0400, so adding 16 gives 0x0410 and adding 20 gives 0x0414.
    EXPECT_EQ(receiver.seen[0].msg, 0x0410);
    EXPECT_EQ(receiver.seen[0].wParam, 5);
    EXPECT_EQ(receiver.seen[0].lParam, 1234);
    EXPECT_EQ(receiver.seen[1].msg, 0x0414);
    EXPECT_TRUE(receiver.seen[0].onOwnThread);
}

TEST(PostedMessage, CarriesItsTextAcrossThreadsAndFreesItWithAnUndeliveredEvent)
{
    Receiver receiver;
    std::thread worker(
        [&] { postTextMessage(&receiver, WM_USER + 16, 0, QStringLiteral("één regel")); });
    worker.join();
    QCoreApplication::sendPostedEvents(&receiver);
    ASSERT_EQ(receiver.seen.size(), 1u);
    EXPECT_EQ(receiver.seen[0].text, QStringLiteral("één regel"));

    // A receiver that goes with the message still queued takes the message and its text along
    // (the sanitizer build reports a leak otherwise).
    auto gone = std::make_unique<Receiver>();
    postTextMessage(gone.get(), WM_USER + 16, 0, QStringLiteral("nooit gelezen"));
    // Destroying a QObject also deletes the events still queued for it, so the flush below has
    // nothing left to deliver.
    gone.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(receiver.seen.size(), 1u);
}
