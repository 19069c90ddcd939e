#pragma once

#include "mainwindow/ApplicationFactories.h"
#include "mainwindow/TfrmMain.h"
#include "platform/report/PrintTarget.h"
#include "tests/support/PdfFile.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// What the application window tests share: the main window with the applications on its menu,
// and prints read back from PDF.
namespace apptest {

// Shows the main window with the application factories and the presentation menu switched on,
// so that its openers make real windows.
inline void showWithApplications(TfrmMain &main)
{
    main.resize(1200, 800);
    main.show();
    RegisterApplicationFactories(main.Openers());
    main.findChild<QAction *>("mnuMainVensterPresentatie")->setChecked(true);
}

// The captions of the main window's children, sorted: the numbering does not depend on order.
inline QStringList sortedCaptions(TfrmMain &main)
{
    QStringList captions;
    for (TChildWindow *child : main.Children())
        captions << child->windowTitle();
    captions.sort();
    return captions;
}

// Sends prints to PDF files in a temporary folder from its construction on.
class PdfPrints
{
public:
    PdfPrints() { PrintTarget::application().printToPdf(dir.path()); }

    // Runs the print command and reads the PDF it wrote.
    testsupport::PdfFile of(QAction *print) const
    {
        print->trigger();
        return testsupport::PdfFile(PrintTarget::application().lastPdf());
    }

private:
    QTemporaryDir dir;
};

// Scrolls the grid to its end as the keyboard does and gives the colour shown at the top of
// column 1, or an invalid colour when nothing scrolled.
inline QColor topOfScrolledGrid(QTableView *grid)
{
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    if (grid->verticalScrollBar()->value() == 0)
        return QColor();
    const QPoint top = grid->viewport()->geometry().topLeft() +
                       QPoint(grid->columnViewportPosition(1) + grid->columnWidth(1) / 2, 3);
    return grid->grab().toImage().pixelColor(top);
}

} // namespace apptest
