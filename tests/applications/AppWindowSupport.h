#pragma once

#include "core/widgets/TUpDown.h"
#include "mainwindow/ApplicationFactories.h"
#include "mainwindow/TfrmMain.h"
#include "platform/report/PrintTarget.h"
#include "presentations/components/TimeChart.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QScrollBar>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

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

// Keeps a screenshot of the window once its chart has laid itself out in the event loop.
inline void shot(QWidget *window, const QString &name)
{
    QApplication::processEvents();
    QApplication::processEvents();
    testsupport::keepScreenshot(window, name);
}

// The chart's bar set of that object name, or null.
inline QBarSet *barSet(TimeChart *chart, const char *name)
{
    for (QAbstractSeries *series : chart->chart()->series()) {
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
            for (QBarSet *set : bars->barSets()) {
                if (set->objectName() == QLatin1String(name))
                    return set;
            }
        }
    }
    return nullptr;
}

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

// The systems the calculators' numbers are tried under: a Dutch one writes "2,5", an English one
// "2.5".
struct NumberLocale
{
    const char *name;
    QLocale::Language language;
    QLocale::Territory territory;
};

inline const NumberLocale kNumberLocales[] = {
    {"dutch", QLocale::Dutch, QLocale::Netherlands},
    {"english", QLocale::English, QLocale::UnitedKingdom},
};

// A window test's fixture under each of kNumberLocales, pinned before the test makes its window.
template <typename Fixture>
class UnderNumberLocale : public Fixture, public testing::WithParamInterface<NumberLocale>
{
protected:
    const testsupport::ScopedLocale locale{
        QLocale(this->GetParam().language, this->GetParam().territory)};
};

inline std::string numberLocaleName(const testing::TestParamInfo<NumberLocale> &info)
{
    return info.param.name;
}

// A number written with "," for its decimal sign, in the system's decimal sign.
inline QString systemSign(const char *text)
{
    return QString::fromUtf8(text).replace(QLatin1Char(','), QLocale().decimalPoint());
}

// The same in the other of comma and point.
inline QString otherSign(const char *text)
{
    const QChar other = QLocale().decimalPoint() == QLatin1String(",") ? u'.' : u',';
    return QString::fromUtf8(text).replace(QLatin1Char(','), other);
}

inline QStringList systemSigns(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << systemSign(text);
    return list;
}

// Replaces what the field holds by text, typed key by key.
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// A press on the upper half (+1) or the lower half (-1) of the arrow pair.
inline void pressSpin(TUpDown *ud, int direction, int times = 1)
{
    EXPECT_TRUE(ud && ud->isEnabled());
    const QPoint at(ud->width() / 2, direction > 0 ? 2 : ud->height() - 3);
    for (int i = 0; ud && i < times; ++i)
        QTest::mouseClick(ud, Qt::LeftButton, {}, at);
}

// A click after which no message may come: one that does is closed and fails the test, so a
// wrong reading shows as a failure, not as a box that waits for ever.
inline void clickWithoutMessage(QWidget *button)
{
    QTimer::singleShot(0, button, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "unexpected message: " << box->text().toStdString();
            box->reject();
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // The check runs now, before any box a later step expects.
    QApplication::processEvents();
}

// The message box that a click on the button shows, as its caption and text.
inline QString messageAfterClick(QWidget *button)
{
    QString message;
    testsupport::whenModal<QMessageBox>([&message](QMessageBox *box) {
        message = box->windowTitle() + ": " + box->text();
        box->accept();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return message;
}

// Bereken on the value the buttons left in the field, then on that value cut (typed as cut) and
// typed in either decimal sign: the result must tell the cut apart and be the buttons' result
// for both signs. Gives that result.
template <typename Result>
Result expectTypedAsStepped(QLineEdit *field, QWidget *bereken, const char *cut, const char *value,
                            const std::function<Result()> &result)
{
    clickWithoutMessage(bereken);
    const Result stepped = result();
    typeInto(field, QString::fromUtf8(cut));
    clickWithoutMessage(bereken);
    EXPECT_NE(result(), stepped) << "the cut value shows in the result";
    for (const QString &typed : {systemSign(value), otherSign(value)}) {
        typeInto(field, typed);
        clickWithoutMessage(bereken);
        EXPECT_EQ(result(), stepped) << typed.toStdString();
    }
    return stepped;
}

} // namespace apptest
