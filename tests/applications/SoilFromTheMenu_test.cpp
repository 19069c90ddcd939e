#include "applications/TfrmToepBodem.h"
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TrvForms.h"
#include "platform/db/Database.h"
#include "presentations/components/TimeChart.h"
#include "tests/mainwindow/InstalledTrv.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/ModalDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr int kSoilStation = 6260;

// The action a path of menu texts leads to from the frame's menu bar, as the grower reads
// them (without their accelerator marks); null where the path ends.
QAction *menuAction(QMenuBar *bar, const QStringList &path)
{
    QList<QAction *> actions = bar->actions();
    QAction *found = nullptr;
    for (const QString &text : path) {
        found = nullptr;
        for (QAction *action : actions) {
            if (action->text().remove(u'&') == text)
                found = action;
        }
        if (!found)
            return nullptr;
        actions = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

// TRV installed and open, its current data holding a long-range run of one station and the
// normals of three, these on a page that a bad block spoiled; no import writes the normals, so
// only a window that reads them meets the damage.
class SoilFromTheMenu : public InstalledTrv
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTrv(QSize(1280, 900)));
        // As TRV's start makes them: the application windows' makers among them.
        forms = std::make_unique<TrvForms>(*main, *folders);
        const double today = std::floor(SysInfo->Now());
        main->NimbdCurModule->NimbarDatabase.disconnect();
        main->NimbdAktModule->NimbarDatabase.disconnect();
        file = QFileInfo(db::Database::filePath(main->NimbdCurModule->DataFolder()))
                   .absoluteFilePath();
        QStringList rows;
        const double run = today + 0.25;
        for (int day = 0; day < 10; ++day)
            rows << QStringLiteral("insert into FcstLng (FileTime, Station, Dtg, El45, El46) "
                                   "values (%1, %2, %3, 25, 12)")
                        .arg(run, 0, 'f', 6)
                        .arg(kSoilStation)
                        .arg(today + day, 0, 'f', 6);
        // In the order of their rows, the days the sum reads lie in the middle of the table,
        // where the spoiled page is.
        const double first = *EncodeDate(2000, 1, 1);
        const DateTimeParts parts = DecodeDateTime(today);
        const int startDay = int(*EncodeDate(2000, parts.month, parts.day) - first);
        for (const auto &[station, from] :
             {std::pair{6210, 0}, std::pair{kSoilStation, startDay - 183}, std::pair{6290, 0}}) {
            for (int i = 0; i < 366; ++i)
                rows << QStringLiteral("insert into Normalen (Station, Dtg, El45, El46) values "
                                       "(%1, %2, 25, 12)")
                            .arg(station)
                            .arg(first + ((from + i) % 366 + 366) % 366, 0, 'f', 1);
        }
        QString error;
        ASSERT_TRUE(damageddb::execute(file, rows, &error)) << error.toStdString();
        ASSERT_TRUE(damageddb::spoilPageInside(file, "Normalen", &error)) << error.toStdString();
    }

    void TearDown() override
    {
        forms.reset();
        InstalledTrv::TearDown();
    }

    std::unique_ptr<TrvForms> forms;
    QString file;
};

} // namespace

// Toepassingen -> Bodemtemperatuur -> Temperatuursom as the grower chooses it: the one box is
// the database's own, in Dutch and naming FixTRVdb, and the window then shows that it has no
// data, not its fields without their chart.
TEST_F(SoilFromTheMenu, DamagedNormalsShowOneDutchBoxAndAnEmptyWindow)
{
    QAction *sum =
        menuAction(main->menuBar(), {"Toepassingen", "Bodemtemperatuur", "Temperatuursom"});
    ASSERT_NE(sum, nullptr);
    QStringList shown;
    {
        testsupport::MessageBoxCloser boxes;
        sum->trigger();
        QApplication::processEvents();
        shown = boxes.texts;
    }

    EXPECT_EQ(m_boxes.join('\n').toStdString(),
              LastErrorMessage(TNimbarDbModule::kDamagedText, file).toStdString());
    EXPECT_TRUE(m_boxes.join('\n').contains("FixTRVdb"));
    EXPECT_EQ(shown.join('\n').toStdString(), "");
    // Opened, then empty; or not opened at all.
    for (TfrmToepBodem *window : windowsOf<TfrmToepBodem>()) {
        EXPECT_TRUE(window->NoDataLabel()->isVisible());
        EXPECT_EQ(window->NoDataLabel()->text(), "Geen data aanwezig");
        EXPECT_FALSE(window->PageControl()->isVisible());
        EXPECT_FALSE(window->Chart()->isVisible());
    }
}
