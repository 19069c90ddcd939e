/*
 * Checks that the tabs of two settings dialogs fit in view when all are shown, and that the
 * keyboard skips the hidden ones. A DialogCase holds a function that first puts its choices in the
 * fixture's store and then builds and initialises the dialog. It hands back an Opened with the tab
 * widget and the pages expected to be hidden. Both tests run once for each dialog.
 */
#include "core/DateTimeHelpers.h"
#include "core/FetchSettings.h"
#include "core/TInit.h"
#include "core/TSysInfo.h"
#include "core/UserSettings.h"
#include "mainwindow/TfrmInstellingenCommBronnen.h"
#include "mainwindow/TfrmInstellingenCommOphalen.h"
#include "platform/secret/EncryptedFileSecretStore.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WholeTexts.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The two settings dialogs whose tabs come and go with what is chosen.
class SettingsTabs : public testing::Test
{
public:
    // Public because the opening functions below are free functions, not members of the fixture.
    TInit &store() { return *m_store; }
    const TSysInfo &clock() const { return m_clock; }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("init")));
        m_store = std::make_unique<TInit>(m_dir.filePath("init"), m_dir.filePath("data"), m_clock,
                                          &m_passwords);
    }

    QTemporaryDir m_dir;
    // A fixed moment, so that what the dialogs take from the clock is the same in every run.
    TSysInfo m_clock{[] { return EncodeDateTime(2026, 12, 17, 10, 37, 0, 0).value(); }};
    EncryptedFileSecretStore m_passwords{m_dir.filePath("init/user.pwd"),
                                         m_dir.filePath("config/user.key")};
    // Declared last and so destroyed first: the store was given the clock and the address of the
    // password store.
    std::unique_ptr<TInit> m_store;
};

// A dialog opened as its menu command opens it, with every tab shown or with some hidden.
struct Opened
{
    // Owns the widgets that the two members below point at, so those are valid only while it
    // lives.
    std::unique_ptr<QDialog> dialog;
    QTabWidget *tabs = nullptr;
    QList<QWidget *> hidden;
};

struct DialogCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    std::function<Opened(SettingsTabs &, bool allShown)> open;
};
// Found by GoogleTest through the argument's type; a failure then shows the name and not the bytes
// of the struct.
void PrintTo(const DialogCase &c, std::ostream *out)
{
    *out << c.name;
}

Opened fetchSettings(SettingsTabs &t, bool allShown)
{
    FetchSettings &s = *t.store().GetFetchSettings(TInit::Current);
    // All six are set outright, so the result doesn't depend on what the store held before.
    s.OphVerwachtingen = s.OphWaargenomenweer = s.OphNeerslagbeelden = true;
    s.OphSatellietbeelden = s.OphAutomatisch = s.OphEps = true;
    if (!allShown)
        s.OphWaargenomenweer = s.OphAutomatisch = false;
    auto dialog = std::make_unique<TfrmInstellingenCommOphalen>(t.store(), t.clock());
    dialog->InitForm();
    // The pages are members of the concrete class, so they are picked up here, before the pointer
    // moves into a plain QDialog one.
    Opened opened{nullptr, dialog->frmInstCommPageControl, {}};
    if (!allShown)
        opened.hidden = {dialog->frmInstCommTbshtWaarnemingen, dialog->frmInstCommTbshtOphalen};
    opened.dialog = std::move(dialog);
    return opened;
}

Opened userSettings(SettingsTabs &t, bool allShown)
{
    // Set before InitForm: with 1 every tab is expected, with 0 the communication tab is expected
    // to be hidden.
    t.store().GetUserSettings(TInit::Current)->CommMethod = allShown ? 1 : 0;
    auto dialog = std::make_unique<TfrmInstellingenCommBronnen>(t.store());
    dialog->InitForm();
    Opened opened{nullptr, dialog->pageControl, {}};
    if (!allShown)
        opened.hidden = {dialog->frmInstCommTbshtCommunicatie};
    opened.dialog = std::move(dialog);
    return opened;
}

class Tabs : public SettingsTabs, public testing::WithParamInterface<DialogCase>
{
};

const DialogCase dialogs[] = {{"fetch_settings", fetchSettings}, {"user_settings", userSettings}};

TEST_P(Tabs, AreAllInViewWithEveryCategoryChosen)
{
    const Opened opened = GetParam().open(*this, true);
    opened.dialog->show();
    // Lets the pending show and layout events run before positions are measured.
    QApplication::processEvents();
    testsupport::keepScreenshot(opened.dialog.get(),
                                QStringLiteral("settings-tabs-%1").arg(GetParam().name));
    EXPECT_TRUE(testsupport::ShowsEveryTab(opened.tabs));
    for (QPushButton *button : opened.dialog->findChildren<QPushButton *>()) {
        // Buttons inside the tab pages have another parent and are passed over.
        if (button->parentWidget() == opened.dialog.get())
            EXPECT_TRUE(testsupport::InsideItsWindow(button));
    }
}

TEST_P(Tabs, AHiddenOneIsReachedByNoKey)
{
    const Opened opened = GetParam().open(*this, false);
    opened.dialog->show();
    QApplication::processEvents();
    QTabWidget *tabs = opened.tabs;
    // With an empty list the checks on hidden pages below would pass without testing anything.
    ASSERT_FALSE(opened.hidden.isEmpty());
    for (QWidget *page : opened.hidden)
        ASSERT_FALSE(tabs->isTabVisible(tabs->indexOf(page)));
    const auto *stack = tabs->findChild<QStackedWidget *>();
    // Twice round the tabs each way, the keys pressed on the page shown.
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        // count() includes hidden tabs, so this is at least two rounds: 5 tabs with 2 hidden give
        // 10 presses over 3 visible ones.
        for (int press = 0; press < 2 * tabs->count(); ++press) {
            // The page is asked for anew at each press, since the previous press may have changed
            // it.
            QTest::keyClick(stack->currentWidget(), Qt::Key_Tab, modifiers);
            const int current = tabs->currentIndex();
            ASSERT_TRUE(tabs->isTabVisible(current)) << press;
            EXPECT_FALSE(opened.hidden.contains(stack->currentWidget())) << press;
            // The page shown is the one whose tab is marked chosen.
            EXPECT_EQ(stack->currentWidget(), tabs->widget(tabs->tabBar()->currentIndex()))
                << press;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Tabs, testing::ValuesIn(dialogs),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
