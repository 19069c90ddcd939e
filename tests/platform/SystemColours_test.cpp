/*
 * Checks the conversion between packed colour numbers and Qt colours. The fixture swaps in an
 * application palette whose listed roles all differ, and each table row ties a system index to the
 * role it must resolve to, by three routes. The old palette returns after each case because the
 * whole process shares it.
 */
#include "platform/colour/ColorRef.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

struct SystemRow
{
    const char *name;
    int index;
    QPalette::ColorRole role;
};

class SystemColours : public testing::TestWithParam<SystemRow>
{
protected:
    void SetUp() override
    {
        m_saved = QApplication::palette();
        QPalette palette;
        int shade = 10;
        for (QPalette::ColorRole role :
             {QPalette::Button, QPalette::Window, QPalette::Base, QPalette::Text,
              QPalette::Highlight, QPalette::HighlightedText, QPalette::Dark, QPalette::Light}) {
            // The eight roles get shades 10, 35 and so on up to 185, so two mixed-up roles show:
            // Button is (10, 245, 5), Window is (35, 220, 17).
            palette.setColor(QPalette::All, role, QColor(shade, 255 - shade, shade / 2));
            shade += 25;
        }
        QApplication::setPalette(palette);
    }
    void TearDown() override { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

TEST_P(SystemColours, ComeFromTheApplicationsPalette)
{
    const SystemRow &row = GetParam();
    const QColor expected = QApplication::palette().color(row.role);
    EXPECT_EQ(colorref::toQColor(0x80000000u + row.index), expected);
    EXPECT_EQ(colorref::toQColor(colorref::fromSystem(row.index)), expected);
    EXPECT_EQ(colorref::sysColor(row.index), colorref::fromQColor(expected));
}

const SystemRow systemRows[] = {
    {"scroll_bar", 0, QPalette::Button},
    {"menu", 4, QPalette::Window},
    {"window", 5, QPalette::Base},
    {"window_text", 8, QPalette::Text},
    {"highlight", 13, QPalette::Highlight},
    {"highlight_text", 14, QPalette::HighlightedText},
    {"button_face", 15, QPalette::Button},
    {"button_shadow", 16, QPalette::Dark},
    {"button_highlight", 20, QPalette::Light},
    {"unknown_index", 3, QPalette::Window},
};

INSTANTIATE_TEST_SUITE_P(Rows, SystemColours, testing::ValuesIn(systemRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PlainColours, IgnoreTheHighByteBelowTheSystemBit)
{
    // 0x7E leaves bit 31 clear, so this is a plain colour: 0xF4 is 244 and 0xF1 is 241.
    EXPECT_EQ(colorref::toQColor(0x7EF4F1F4), QColor(244, 241, 244));
    EXPECT_FALSE(colorref::isSystem(0x7EF4F1F4));
}

} // namespace
