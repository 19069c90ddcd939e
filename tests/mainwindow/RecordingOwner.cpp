/*
 * Records messages posted to the owner in arrival order, so that a test can wait for them, count
 * them and read back log text.
 */
#include "tests/mainwindow/RecordingOwner.h"

#include "mainwindow/TBaseCommThread.h"
#include "tests/support/EventLoopWait.h"

#include <QCoreApplication>

#include <algorithm>

bool RecordingOwner::event(QEvent *event)
{
    if (event->type() != PostedMessage::eventType())
        return QObject::event(event);
    const auto *message = static_cast<PostedMessage *>(event);
    // lParam is kept only when the text is null; an empty but non-null text records 0.
    posted.push_back(Posted{message->msg(), int(message->wParam()), message->text(),
                            message->text().isNull() ? int(message->lParam()) : 0});
    return true;
}

void RecordingOwner::deliver()
{
    QCoreApplication::sendPostedEvents(this, PostedMessage::eventType());
}

bool RecordingOwner::waitFor(int msg, int wParam, int count)
{
    // Matches already in the list count too, so an earlier message can end the wait at once.
    return testsupport::waitFor([&] {
        deliver();
        return countOf(msg, wParam) >= count;
    });
}

int RecordingOwner::countOf(int msg, int wParam) const
{
    return int(std::count_if(posted.begin(), posted.end(),
                             [&](const Posted &p) { return p.msg == msg && p.wParam == wParam; }));
}

QStringList RecordingOwner::lines(int level) const
{
    // A negative level takes log lines of every level.
    QStringList out;
    for (const Posted &p : posted) {
        if (p.msg == WM_COMM_LOG && (level < 0 || p.wParam == level))
            out << p.text;
    }
    return out;
}
