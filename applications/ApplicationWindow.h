#pragma once

#include "core/widgets/TChildWindow.h"

#include <QString>

class QAction;
class QCloseEvent;

// The frame of every application window: a child of the main window with the popup item
// "Afdrukken", which switches the main window's commands for itself when activated and off
// again when it closes, and frees itself on close. Minute ticks, settings changes, film and
// zoom commands are of no concern to it.
class ApplicationWindow : public TChildWindow
{
    Q_OBJECT

public:
    explicit ApplicationWindow(TMainFrame &frame, QWidget *parent = nullptr);

    // The main window's print command runs the window's own print handler.
    void Print() override { PrintWindow(); }
    void Activated() override { FormActivate(); }

    // Zoom, keep-proportions and film off, the check mark cleared, print on, in that order.
    void FormActivate();

    QAction *PopupPrint() const { return m_popupPrint; }

protected:
    // The window's "Afdrukken".
    virtual void PrintWindow() = 0;
    // What the window lets go of when it closes, after the frame's commands went off.
    virtual void FormClose() {}

    void closeEvent(QCloseEvent *event) override;

    // The window as shown, on one page of the default printer.
    void PrintFormImage(const QString &title);
    // The chart's print preview, over the main window.
    void PrintChartPreview(QWidget *chart, const QString &title);

private:
    QAction *m_popupPrint;
};
