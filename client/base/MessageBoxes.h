#pragma once

#include <QString>

// The client's message boxes, behind an interface so that a test can read and answer them.
// Styles and answers are numbered as the platform numbers them.
class MessageBoxes
{
public:
    enum Style : int {
        OkOnly = 0,
        OkCancel = 1,
        AbortRetryIgnore = 2,
        YesNoCancel = 3,
        YesNo = 4,
        RetryCancel = 5,
        Critical = 16,
        Question = 32,
        Exclamation = 48,
        Information = 64,
        DefaultButton2 = 256,
        DefaultButton3 = 512,
        SystemModal = 4096,
    };
    enum Answer : int {
        NoButton = 0,
        Ok = 1,
        Cancel = 2,
        Abort = 3,
        Retry = 4,
        Ignore = 5,
        Yes = 6,
        No = 7
    };

    virtual ~MessageBoxes() = default;
    // Shows the box and gives the button pressed; an empty title gives the program's title.
    virtual int Show(const QString &prompt, int style, const QString &title) = 0;
};
