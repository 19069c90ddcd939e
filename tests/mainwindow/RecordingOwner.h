#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

// Stands in for the main window: keeps every message the fetch thread posts to it.
class RecordingOwner : public QObject
{
public:
    struct Posted
    {
        int msg = 0;
        int wParam = 0;
        QString text;
        int lParam = 0; // of a message without a text
    };

    bool event(QEvent *event) override;

    // Delivers what is queued for this object.
    void deliver();
    // Processes events until a message of that number and wParam has arrived count times.
    bool waitFor(int msg, int wParam, int count = 1);
    int countOf(int msg, int wParam) const;
    // The texts of the log lines, those of one level only when it is 0 or more.
    QStringList lines(int level = -1) const;

    std::vector<Posted> posted;
};
