/*
 * Drives the air humidity window: the cases set an air pressure, a temperature and one of three
 * humidity quantities, click "Bereken" and read the second column of the result table. The fixture
 * makes a new window for each case and offers helpers to step, choose, compute and read. Choosing
 * or stepping changes the inputs alone; the table follows at "Bereken", which refuses values out
 * of range with a message box and hides the table. A last suite repeats the reading and writing of
 * numbers under several locales.
 */
#include "applications/TfrmToepLuchtvochtig.h"
#include "core/widgets/TUpDown.h"
#include "platform/report/PrintTarget.h"
#include "tests/applications/AppWindowSupport.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Needs no station file or database, just a main frame, since the window computes from its own
// inputs.
class Luchtvochtig : public testing::Test
{
protected:
    // The cases expect numbers with a point, whatever the machine's locale.
    const testsupport::ScopedLocale english{QLocale(QLocale::English, QLocale::UnitedKingdom)};

    void SetUp() override
    {
        window = std::make_unique<TfrmToepLuchtvochtig>(frame);
        // The unique_ptr owns the window, so closing it must not delete it as well.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }

    QLineEdit *edit(const char *name) const { return window->findChild<QLineEdit *>(name); }
    // Emits the arrow's signal directly, so it also steps quantities whose arrows are disabled at
    // that moment. Several cases use this to reach a quantity that has not been chosen.
    void step(const char *name, int direction, int times = 1) const
    {
        auto *ud = window->findChild<TUpDown *>(name);
        EXPECT_TRUE(ud) << name;
        for (int i = 0; i < times; ++i)
            emit ud->clicked(direction);
    }
    // Item 0 is the wet bulb, 1 the dew point and 2 the relative humidity, in the order of the
    // buttons in the group.
    void choose(int item) const
    {
        auto radios = window->findChild<QGroupBox *>("ToepLuchtvochtigVarRadio")
                          ->findChildren<QRadioButton *>();
        radios.at(item)->click();
    }
    QPushButton *berekenButton() const
    {
        return window->findChild<QPushButton *>("ToepLuchtvochtigBereken");
    }
    // For input that should be accepted. Where a message is expected, berekenWithMessage() is
    // used, since the box has to be closed for the click to end.
    void bereken() const { apptest::clickWithoutMessage(berekenButton()); }
    // Column 1 of the table, or nothing while it is hidden.
    QStringList shown() const
    {
        // An empty list stands for a hidden table, so comparing with a full list also checks that
        // the table is visible. shown().value(n) then gives an empty string instead of failing on
        // the index.
        QStringList values;
        QTableWidget *table = window->Table();
        if (!table->isVisible())
            return values;
        for (int row = 0; row < table->rowCount(); ++row)
            values << table->item(row, 1)->text();
        return values;
    }
    // Bereken, and the text of the message box it shows, if any.
    QString berekenWithMessage() const
    {
        QString message;
        // Has to be set up before the click: the box is modal and holds the click until it is
        // accepted. The lambda writes into the local message, which is still alive because the
        // click returns after the box has closed.
        testsupport::whenModal<QMessageBox>([&message](QMessageBox *box) {
            message = box->windowTitle() + ": " + box->text();
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            box->accept();
        });
        QTest::mouseClick(berekenButton(), Qt::LeftButton);
        // Empty when no box came up.
        return message;
    }

    // Declared before the window and so destroyed after it, because the window is built on this
    // frame.
    testsupport::FakeMainFrame frame;
    std::unique_ptr<TfrmToepLuchtvochtig> window;
};

TEST_F(Luchtvochtig, OpensWithTheWetBulbAndTheTableOfSaturatedAir)
{
    EXPECT_EQ(window->windowTitle(), "Toepassing Luchtvochtigheid");
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    struct EditCase
    {
        const char *name;
        const char *text;
        int maxLength;
        bool readOnly;
        bool enabled;
    };
    // Pressure and temperature are read-only and change by their arrows. The three humidity edits
    // can be typed in, but just the chosen one is enabled. The lengths leave room for "1000.0",
    // "-12.5" and "100".
    const EditCase edits[] = {{"ToepLuchtvochtigDrukEdit", "1000.0", 6, true, true},
                              {"ToepLuchtvochtigTempEdit", "15.0", 5, true, true},
                              {"ToepLuchtvochtigBolEdit", "15.0", 5, false, true},
                              {"ToepLuchtvochtigDauwEdit", "15.0", 5, false, false},
                              {"ToepLuchtvochtigRelEdit", "100", 3, false, false}};
    // The underscore keeps the name from hiding the fixture's member window, which is used further
    // down.
    const QColor window_ = QApplication::palette().color(QPalette::Base);
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    for (const EditCase &c : edits) {
        QLineEdit *e = edit(c.name);
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->text(), c.text) << c.name;
        EXPECT_EQ(e->maxLength(), c.maxLength) << c.name;
        EXPECT_EQ(e->isReadOnly(), c.readOnly) << c.name;
        EXPECT_EQ(e->isEnabled(), c.enabled) << c.name;
    }
    EXPECT_EQ(edit("ToepLuchtvochtigBolEdit")->palette().color(QPalette::Base), window_);
    EXPECT_EQ(edit("ToepLuchtvochtigDauwEdit")->palette().color(QPalette::Base), buttonFace);
    EXPECT_EQ(window->findChildren<TUpDown *>().size(), 9);
    EXPECT_TRUE(window->findChild<TUpDown *>("ToepLuchtvochtigBolUDTienden")->isEnabled());
    EXPECT_FALSE(window->findChild<TUpDown *>("ToepLuchtvochtigRelUD")->isEnabled());

    QStringList items;
    bool firstChecked = false;
    for (const QRadioButton *radio : window->findChild<QGroupBox *>("ToepLuchtvochtigVarRadio")
                                         ->findChildren<QRadioButton *>()) {
        items << radio->text();
        // The size is 1 only during the first pass, so this becomes true for the first button and
        // for no other.
        firstChecked = firstChecked || (items.size() == 1 && radio->isChecked());
    }
    EXPECT_EQ(items,
              (QStringList{QString::fromUtf8("Natteboltemperatuur (°C)"),
                           QString::fromUtf8("Dauwpunt (°C)"), "Relatieve luchtvochtigheid (%)"}));
    EXPECT_TRUE(firstChecked);

    QTableWidget *table = window->Table();
    EXPECT_EQ(table->objectName(), "ToepLuchtvochtTabel");
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->rowCount(), 13);
    // 225 pixels at least, and every label whole.
    EXPECT_GE(table->columnWidth(0), 225);
    QStringList labels;
    for (int row = 0; row < 13; ++row) {
        labels << table->item(row, 0)->text();
        // The text has to fit in its cell with 6 pixels to spare, otherwise the label would be cut
        // off.
        EXPECT_LT(table->fontMetrics().horizontalAdvance(labels.last()),
                  table->visualItemRect(table->item(row, 0)).width() - 6)
            << labels.last().toStdString();
    }
    EXPECT_EQ(
        labels,
        (QStringList{"Luchtdruk (hPa)", QString::fromUtf8("Luchttemperatuur (°C)"),
                     QString::fromUtf8("Natteboltemperatuur (°C)"),
                     QString::fromUtf8("Dauwpuntstemperatuur (°C)"), "Relatieve vochtigheid (%)",
                     "Waterdampspanning (hPa)", "Waterdampspanning bij natteboltemp. (hPa)",
                     "Maximale waterdampspanning (hPa)", "Verzadigingsdeficiet (hPa)",
                     "Mengverhouding (g/kg)", "Absolute vochtigheid (g/m3)",
                     "Max. mengverhouding (g/kg)", "Max. absolute vochtigheid (g/m3)"}));
    // In saturated air the wet bulb and the dew point equal the air temperature. The vapour
    // pressures are then the same 17.1, the deficit is 0.0, and the mixing ratio and absolute
    // humidity equal their maxima of 10.8 and 13.0.
    EXPECT_EQ(shown(), (QStringList{"1000.0", "15.0", "15.0", "15.0", "100.0", "17.1", "17.1",
                                    "17.1", "0.0", "10.8", "13.0", "10.8", "13.0"}));
    testsupport::keepScreenshot(window.get(), "toep-luchtvochtig");
}

TEST_F(Luchtvochtig, TheChosenQuantityIsTheOneComputedFrom)
{
    // 15.0 becomes 20.0. The wet bulb and the dew point stay at 15.0, as a rise does not touch
    // them.
    step("ToepLuchtvochtigTempUD", +1, 5);
    choose(1);
    EXPECT_FALSE(edit("ToepLuchtvochtigBolEdit")->isEnabled());
    EXPECT_TRUE(edit("ToepLuchtvochtigDauwEdit")->isEnabled());
    // Choosing does not compute.
    EXPECT_EQ(shown().value(1), "15.0");
    edit("ToepLuchtvochtigDauwEdit")->setText("10.0");
    bereken();
    // The deficit is 23.4 - 12.3 = 11.1. The humidity of 51.9 is not the ratio of those pressures,
    // which is about 52.6; it agrees, within rounding, with the ratio of the mixing ratios, 7.7 to
    // 14.8.
    EXPECT_EQ(shown(), (QStringList{"1000.0", "20.0", "14.1", "10.0", "51.9", "12.3", "16.1",
                                    "23.4", "11.1", "7.7", "9.2", "14.8", "17.6"}));

    choose(2);
    // The leading space is accepted as input, and "Bereken" writes the number back without it.
    edit("ToepLuchtvochtigRelEdit")->setText(" 50");
    bereken();
    // Rows 2 to 4: wet bulb, dew point and relative humidity. The first two are derived from the
    // third here.
    EXPECT_EQ(shown().mid(2, 3), (QStringList{"13.9", "9.4", "50.0"}));
    EXPECT_EQ(edit("ToepLuchtvochtigRelEdit")->text(), "50");
}

TEST_F(Luchtvochtig, AnEmptyOrZeroHumidityIsComputedAsOnePercent)
{
    choose(2);
    // Both texts end up as 1, which is also written back into the edit. Without that lower limit
    // there would be no dew point to compute for perfectly dry air.
    for (const char *typed : {"0", ""}) {
        edit("ToepLuchtvochtigRelEdit")->setText(typed);
        bereken();
        EXPECT_EQ(edit("ToepLuchtvochtigRelEdit")->text(), "1") << typed;
        const QStringList values = shown();
        EXPECT_EQ(values.value(3), "-40.6") << typed;
        EXPECT_EQ(values.value(2), "3.4") << typed;
    }
}

TEST_F(Luchtvochtig, InputOutOfRangeShowsItsMessageAndHidesTheTable)
{
    const QString app = QCoreApplication::applicationName();
    // Where the controls are while the table shows.
    const auto places = [this] {
        // The rectangles are collected in a fixed order, so two lists can be compared as a whole.
        QList<QRect> rects;
        for (const char *name : {"ToepLuchtvochtigVarRadio", "ToepLuchtvochtigBereken",
                                 "ToepLuchtvochtigBolEdit", "ToepLuchtvochtigDrukEdit"})
            rects << window->findChild<QWidget *>(name)->geometry();
        return rects;
    };
    // Qt carries out layout changes through posted events. They are handled first, here and again
    // after the table is hidden, so that the positions read are the final ones.
    QApplication::processEvents();
    const QList<QRect> before = places();
    edit("ToepLuchtvochtigBolEdit")->setText("3.2");
    EXPECT_EQ(berekenWithMessage(), app + ": Natteboltemperatuur 3.2 te laag");
    EXPECT_FALSE(window->Table()->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(places(), before) << "the form keeps its places without the table";

    edit("ToepLuchtvochtigBolEdit")->setText("3.3");
    bereken();
    // One tenth higher than the refused 3.2 is accepted, at 15.0 degrees and 1000.0 hPa, and gives
    // a dew point of -60.2. A dew point of -61.0 is refused below.
    EXPECT_EQ(shown().value(3), "-60.2");

    choose(1);
    edit("ToepLuchtvochtigDauwEdit")->setText("-61.0");
    EXPECT_EQ(berekenWithMessage(), app + ": Dauwpuntstemperatuur -61.0 te laag");
    EXPECT_FALSE(window->Table()->isVisible());

    // Makes the relative humidity the one in use, so that the refused dew point still in its edit
    // does not come into the next computation.
    choose(2);
    // Being read-only stops typing by the user, not setText(). One step of 1 from here reaches a
    // pressure of 0.0.
    edit("ToepLuchtvochtigDrukEdit")->setText("1.0");
    step("ToepLuchtvochtigDrukUD", -1);
    EXPECT_EQ(edit("ToepLuchtvochtigDrukEdit")->text(), "0.0");
    EXPECT_EQ(berekenWithMessage(), app + ": Luchtdruk 0.0 te laag");
    EXPECT_FALSE(window->Table()->isVisible());
}

TEST_F(Luchtvochtig, SteppingKeepsTheValuesInTheirRanges)
{
    edit("ToepLuchtvochtigDauwEdit")->setText("12.0");
    // Lowering the air to 10.0 takes the dew point of 12.0 and the wet bulb of 15.0 down with it,
    // since neither may be above the air temperature.
    step("ToepLuchtvochtigTempUD", -1, 5);
    EXPECT_EQ(edit("ToepLuchtvochtigTempEdit")->text(), "10.0");
    EXPECT_EQ(edit("ToepLuchtvochtigDauwEdit")->text(), "10.0");
    EXPECT_EQ(edit("ToepLuchtvochtigBolEdit")->text(), "10.0");
    // Wet bulb and dew point go no higher than the air.
    step("ToepLuchtvochtigBolUDTienden", +1);
    EXPECT_EQ(edit("ToepLuchtvochtigBolEdit")->text(), "10.0");
    // From 10.0, 60 steps reach -50.0 and one more does not go lower. This is the range of the
    // arrows; "Bereken" applies its own limits.
    step("ToepLuchtvochtigBolUD", -1, 61);
    EXPECT_EQ(edit("ToepLuchtvochtigBolEdit")->text(), "-50.0");
    // Stepping up leaves them where they are.
    step("ToepLuchtvochtigTempUDTienden", +1);
    EXPECT_EQ(edit("ToepLuchtvochtigTempEdit")->text(), "10.1");
    EXPECT_EQ(edit("ToepLuchtvochtigDauwEdit")->text(), "10.0");
    // 45 steps from 10.1 would give 55.1; the air temperature stops at 50.0.
    step("ToepLuchtvochtigTempUD", +1, 45);
    EXPECT_EQ(edit("ToepLuchtvochtigTempEdit")->text(), "50.0");

    step("ToepLuchtvochtigRelUD", +1);
    EXPECT_EQ(edit("ToepLuchtvochtigRelEdit")->text(), "100");
    edit("ToepLuchtvochtigRelEdit")->setText("2");
    // From 2 the first step gives 1. The second would give 0 and leaves it at 1.
    step("ToepLuchtvochtigRelUD", -1, 2);
    EXPECT_EQ(edit("ToepLuchtvochtigRelEdit")->text(), "1");

    step("ToepLuchtvochtigDrukUDTienden", +1);
    EXPECT_EQ(edit("ToepLuchtvochtigDrukEdit")->text(), "1000.1");
    // Stepping never computes.
    EXPECT_EQ(shown().value(0), "1000.0");
}

TEST_F(Luchtvochtig, TheHumidityEditsAdmitOnlyWhatTheirMasksDo)
{
    struct TypedCase
    {
        const char *edit;
        const char *typed;
        bool admitted;
    };
    // The temperatures admit a minus and one decimal sign, comma or point, but no exponent. The
    // relative humidity admits digits and spaces, without a sign or decimals.
    const TypedCase cases[] = {
        {"ToepLuchtvochtigBolEdit", "-12.5", true}, {"ToepLuchtvochtigBolEdit", "1e3", false},
        {"ToepLuchtvochtigBolEdit", "1,5", true},   {"ToepLuchtvochtigBolEdit", "1,5.", false},
        {"ToepLuchtvochtigRelEdit", " 55", true},   {"ToepLuchtvochtigRelEdit", "5.5", false},
        {"ToepLuchtvochtigRelEdit", "-5", false}};
    for (const TypedCase &c : cases) {
        QLineEdit *e = edit(c.edit);
        // validate() takes its text and position by non-const reference, so it needs variables of
        // its own here.
        QString text = c.typed;
        int position = 0;
        // An intermediate answer counts as admitted too. Just an invalid one keeps a text out of
        // the edit.
        EXPECT_EQ(e->validator()->validate(text, position) != QValidator::Invalid, c.admitted)
            << c.edit << " " << c.typed;
    }
}

TEST_F(Luchtvochtig, PrintsTheFormImage)
{
    const apptest::PdfPrints prints;
    const testsupport::PdfFile pdf = prints.of(window->PopupPrint());
    ASSERT_TRUE(pdf.exists());
    EXPECT_EQ(pdf.pageCount(), 1);
    const QString text = pdf.text();
    // "Bereken" is the caption of the button, so finding it in the PDF shows that the controls are
    // printed along with the table.
    for (const char *expected : {"Luchtdruk (hPa)", "1000.0", "Bereken", "Mengverhouding (g/kg)"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    // Remembers the last PDF, so that the check after Print() can see that a new one was made and
    // not the old one found again.
    const QString first = PrintTarget::application().lastPdf();
    window->Print();
    EXPECT_NE(PrintTarget::application().lastPdf(), first);
    // The print target is shared by the whole application, so it is set again before the case
    // ends.
    PrintTarget::application().useEnvironment();
}

using LuchtvochtigNumbers = apptest::UnderNumberLocale<Luchtvochtig>;

TEST_P(LuchtvochtigNumbers, FieldsAndResultsAreWrittenAndReadInTheSystemsDecimalSign)
{
    using apptest::otherSign;
    using apptest::systemSign;
    using apptest::systemSigns;
    EXPECT_EQ(edit("ToepLuchtvochtigDrukEdit")->text(), systemSign("1000,0"));
    for (const char *name :
         {"ToepLuchtvochtigTempEdit", "ToepLuchtvochtigBolEdit", "ToepLuchtvochtigDauwEdit"})
        EXPECT_EQ(edit(name)->text(), systemSign("15,0")) << name;
    EXPECT_EQ(shown(), systemSigns({"1000,0", "15,0", "15,0", "15,0", "100,0", "17,1", "17,1",
                                    "17,1", "0,0", "10,8", "13,0", "10,8", "13,0"}));

    // A wet bulb of 10.0 typed with either sign gives the same table.
    const QStringList ofTen = systemSigns({"1000,0", "15,0", "10,0", "5,4", "52,2", "9,0", "12,3",
                                           "17,1", "8,1", "5,6", "6,8", "10,8", "13,0"});
    QLineEdit *bol = edit("ToepLuchtvochtigBolEdit");
    // Checks that the typed text stays as it is until "Bereken", and that a point and a comma both
    // mean 10.0 whatever the locale.
    for (const QString &typed : {systemSign("10,0"), otherSign("10,0")}) {
        apptest::typeInto(bol, typed);
        EXPECT_EQ(bol->text(), typed);
        bereken();
        EXPECT_EQ(shown(), ofTen) << typed.toStdString();
    }
    testsupport::keepScreenshot(window.get(),
                                QStringLiteral("toep-luchtvochtig-") + GetParam().name);

    // The buttons step from the value typed and write the system's sign.
    for (const QString &typed : {systemSign("12,5"), otherSign("12,5")}) {
        // Starts again from 12.5 for each sign: 12.5 + 0.1 = 12.6, then 12.6 - 1 = 11.6. Both are
        // under the air temperature of 15.0, so that limit plays no part.
        apptest::typeInto(bol, typed);
        apptest::pressSpin(window->findChild<TUpDown *>("ToepLuchtvochtigBolUDTienden"), +1);
        EXPECT_EQ(bol->text(), systemSign("12,6")) << typed.toStdString();
        apptest::pressSpin(window->findChild<TUpDown *>("ToepLuchtvochtigBolUD"), -1);
        EXPECT_EQ(bol->text(), systemSign("11,6")) << typed.toStdString();
    }
    // The air goes to 15.1, which puts the wet bulb of 15.2 typed further down one tenth too high.
    apptest::pressSpin(window->findChild<TUpDown *>("ToepLuchtvochtigTempUDTienden"), +1);
    EXPECT_EQ(edit("ToepLuchtvochtigTempEdit")->text(), systemSign("15,1"));
    apptest::pressSpin(window->findChild<TUpDown *>("ToepLuchtvochtigDrukUD"), -1);
    EXPECT_EQ(edit("ToepLuchtvochtigDrukEdit")->text(), systemSign("999,0"));

    // Out of range: the value in the message as the table would write it.
    apptest::typeInto(bol, otherSign("15,2"));
    const QString app = QCoreApplication::applicationName();
    EXPECT_EQ(berekenWithMessage(),
              app + ": Natteboltemperatuur " + systemSign("15,2") + " te hoog");
    // A second decimal sign is never admitted; what is left is read whole.
    apptest::typeInto(bol, otherSign("1,2,5"));
    // Neither the second sign nor the 5 behind it is left in the edit.
    EXPECT_EQ(bol->text(), otherSign("1,2"));
    // What holds no number is refused with a word, not computed as 0.
    apptest::typeInto(bol, "-");
    // A lone minus is admitted while typing, as a negative number starts with it, so the refusal
    // comes at "Bereken". The message quotes the text as typed.
    EXPECT_EQ(berekenWithMessage(),
              app + QString::fromUtf8(": Natteboltemperatuur (°C): \"-\" is geen getal"));
    EXPECT_FALSE(window->Table()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Locales, LuchtvochtigNumbers, testing::ValuesIn(apptest::kNumberLocales),
                         apptest::numberLocaleName);

// While the air temperature holds no number, the wet bulb and the dew point step within their
// own range; Bereken says what is wrong with the temperature.
TEST_F(Luchtvochtig, BelowAnUnreadableTemperatureTheOthersStepInTheirOwnRange)
{
    // Both start well inside their range and below the usual air temperature, so a single step in
    // either direction shows whether the arrows still work.
    edit("ToepLuchtvochtigBolEdit")->setText("5.0");
    edit("ToepLuchtvochtigDauwEdit")->setText("5.0");
    edit("ToepLuchtvochtigTempEdit")->setText("-");

    step("ToepLuchtvochtigBolUDTienden", +1);
    step("ToepLuchtvochtigDauwUDTienden", -1);
    // Nor does a step of the temperature hand its text to them.
    step("ToepLuchtvochtigTempUD", -1);

    // Without a readable temperature there is no upper limit to take from it, so 5.0 steps to 5.1
    // and the dew point to 4.9. The step of the temperature leaves the "-" standing and lowers
    // neither of them.
    EXPECT_EQ(edit("ToepLuchtvochtigBolEdit")->text(), "5.1");
    EXPECT_EQ(edit("ToepLuchtvochtigDauwEdit")->text(), "4.9");
    EXPECT_EQ(edit("ToepLuchtvochtigTempEdit")->text(), "-");
}

} // namespace
