#pragma once

#include "core/widgets/TChildWindow.h"

// The empty presentation window: a blank child that switches the frame's view commands off.
class TfrmNieuwePresentatie : public TChildWindow
{
    Q_OBJECT

public:
    explicit TfrmNieuwePresentatie(TMainFrame &frame, QWidget *parent = nullptr);

    ChildWindowClass WindowClass() const override { return ChildWindowClass::Empty; }
    int PresentationType() const override { return -1; }
    void Activated() override;
};
