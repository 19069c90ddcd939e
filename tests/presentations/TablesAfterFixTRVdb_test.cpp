#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "mainwindow/TfrmMain.h"
#include "platform/db/Database.h"
#include "presentations/TfrmTabelPresentatie.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TDDBGrid.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/fixtures/StationDataWriter.h"
#include "tests/mainwindow/InstalledTrv.h"
#include "tests/support/DamagedDatabase.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// TRV open on current data whose hourly forecasts sit on a damaged page, as a bad block leaves
// them, beside sound three-hourly ones; the grower runs FixTRVdb with TRV still open, and the
// next fetch fills the new database.
class TablesAfterFixTRVdb : public InstalledTrv
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTrv(QSize(1400, 900)));
        issue = std::floor(SysInfo->Now() * 24) / 24 - 1.0 / 24;
        ASSERT_NO_FATAL_FAILURE(importInto(*main->NimbdCurModule, issue, 260));
        current = main->NimbdCurModule->DataFolder();
        file = QFileInfo(db::Database::filePath(current)).absoluteFilePath();
        main->NimbdCurModule->NimbarDatabase.disconnect();
        main->NimbdAktModule->NimbarDatabase.disconnect();
        QString error;
        ASSERT_TRUE(
            damageddb::spoilStationTable(file, "FcstSrt", 1500, AddHours(issue, -6), &error))
            << error.toStdString();
    }

    // An hourly and a three-hourly forecast of one station.
    void importInto(TNimbarDbModule &module, double fileTime, int station)
    {
        const struct
        {
            int kind;
            const char *name;
            int step;
        } kinds[] = {{DataKind::ShortForecasts, "0112aa", 1},
                     {DataKind::MidForecasts, "0312aa", 3}};
        for (const auto &kind : kinds) {
            const auto item = ProviderDataSet::stationData(
                kind.kind, QString::fromLatin1(kind.name), fileTime,
                StationDataWriter::series({station}, AddHours(fileTime, kind.step), 16, kind.step));
            ASSERT_TRUE(ProviderDataSet::write(item, inbox()));
            ASSERT_TRUE(
                module.ImportStationData(inbox() + item.indexName, inbox(), kind.kind).ok());
        }
    }

    TfrmTabelPresentatie *open(const char *menuItem)
    {
        action(menuItem)->trigger();
        QApplication::processEvents();
        const QList<TfrmTabelPresentatie *> tables = windowsOf<TfrmTabelPresentatie>();
        return tables.isEmpty() ? nullptr : tables.last();
    }
    static QStringList tabs(TfrmTabelPresentatie *table)
    {
        QStringList captions;
        for (int i = 0; i < table->frmTabelPresentatiePageControl->count(); ++i)
            captions << table->frmTabelPresentatiePageControl->tabText(i);
        return captions;
    }
    // The drop-down of forecast times opened and its first entry chosen, as the user does.
    static void chooseFirstRun(TfrmTabelPresentatie *table)
    {
        DropDownCombo *list = table->cmbxFileTimeList;
        list->showPopup();
        list->view()->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list->view(), Qt::Key_Return);
    }

    double issue = 0;
    QString current;
    QString file;
};

} // namespace

// The windows read the new database as soon as FixTRVdb has set the damaged one aside: the
// three-hourly table opened before shows the new forecast once its list is chosen from again,
// the hourly table opened anew shows the new forecast, and the file set aside shows no box.
TEST_F(TablesAfterFixTRVdb, TheTablesReadTheNewDatabaseInTheSameRun)
{
    TfrmTabelPresentatie *threeHourly = open("mnuWeersvwTabel3Uur");
    ASSERT_NE(threeHourly, nullptr);
    ASSERT_EQ(threeHourly->cmbxFileTimeList->count(), 1);
    const QString oldRun = threeHourly->cmbxFileTimeList->currentText();
    const QStringList oldTabs = tabs(threeHourly);
    ASSERT_EQ(oldTabs.size(), 1);
    open("mnuWeersvwTabelUur");
    const QStringList boxes = m_boxes;
    ASSERT_EQ(boxes.filter("Database beschadigd").size(), 1) << boxes.join('\n').toStdString();

    {
        TNimbarDbModule fixer(" ", dir.path(), "NimbdAkt");
        ASSERT_TRUE(MakeEmptyDatabase(fixer, current, program()).ok());
    }
    {
        TNimbarDbModule fetch(current, dir.path(), "NimbdAkt");
        ASSERT_NO_FATAL_FAILURE(importInto(fetch, AddHours(issue, 1), 370));
    }

    chooseFirstRun(threeHourly);
    ASSERT_EQ(threeHourly->cmbxFileTimeList->count(), 1);
    EXPECT_NE(threeHourly->cmbxFileTimeList->currentText(), oldRun);
    const QStringList newTabs = tabs(threeHourly);
    ASSERT_EQ(newTabs.size(), 1);
    EXPECT_NE(newTabs, oldTabs);
    EXPECT_TRUE(threeHourly->Grid()->isVisible());

    TfrmTabelPresentatie *hourly = open("mnuWeersvwTabelUur");
    ASSERT_NE(hourly, nullptr);
    ASSERT_EQ(hourly->cmbxFileTimeList->count(), 1);
    EXPECT_EQ(hourly->cmbxFileTimeList->currentText(),
              threeHourly->cmbxFileTimeList->currentText());
    EXPECT_EQ(tabs(hourly), newTabs);
    EXPECT_TRUE(hourly->Grid()->isVisible());
    EXPECT_NE(hourly->Grid()->CellText(0, 0), "");
    EXPECT_EQ(m_boxes, boxes);
}
