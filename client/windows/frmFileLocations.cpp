/*
 * Lists folders with their names in a modal dialog that grows with the longest folder up to the
 * width of the screen. Run loads the rows first and opens the dialog only if there are any. The
 * first row uses the two labels built by the constructor; the others are loaded from them through
 * ControlFamilies. Form_Load then sizes from the inside out: the column, the rows widget, the
 * form's width, the scroll area and the bottom strip, each from the results before it.
 */
#include "client/windows/frmFileLocations.h"

#include "client/base/MessageBoxes.h"
#include "client/base/modMain.h"
#include "client/windows/ControlFamilies.h"
#include "client/windows/FormControl.h"
#include "client/windows/FormLayout.h"
#include "client/windows/SetupChoices.h"
#include "client/windows/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace {

// Design-time layout, in twips.
constexpr int kFormWidth = 7560;
constexpr QRect kLabel1(120, 120, 1935, 225);
constexpr QRect kLabel2(2160, 120, 5280, 225);
constexpr QRect kLblName(120, 420, 1935, 225);
constexpr QRect kLblLocation(2160, 420, 5280, 225);
constexpr QRect kPicBottom(0, 0, kFormWidth, 615);
constexpr QRect kCmdClose(0, 120, 1215, 375);
constexpr int kRowStep = 240;
constexpr int kBelowLastRow = 360;
constexpr int kRightMargin = 120;
// Room beside a label's own text, in pixels, and what a window's frame takes of the screen.
constexpr int kTextMargin = 4;
constexpr int kWindowFrame = 40;

} // namespace

frmFileLocations::frmFileLocations(modMain &main, QWidget *owner) : QDialog(owner), m_main(main)
{
    setObjectName(QStringLiteral("frmFileLocations"));
    setWindowTitle(QStringLiteral("Bestandslocaties"));

    // The headings and rows scroll sideways where a folder is wider than the screen allows.
    rowsArea = new QScrollArea(this);
    rowsArea->setObjectName(QStringLiteral("rowsArea"));
    rowsArea->setFrameShape(QFrame::NoFrame);
    // Form_Load sizes the rows widget itself; this lets it be wider than the area and so scroll
    // sideways.
    rowsArea->setWidgetResizable(false);
    // The area is made as high as its rows plus any sideways bar, so there is nothing to scroll
    // vertically.
    rowsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowsArea->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget takes ownership of it.
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("rows"));
    rowsArea->setWidget(rows);

    Label1 = formlayout::Place<QLabel>(rows, "Label1", kLabel1);
    Label1->setText(QStringLiteral("Naam"));
    Label2 = formlayout::Place<QLabel>(rows, "Label2", kLabel2);
    Label2->setText(QStringLiteral("Locatie"));
    for (QLabel *heading : {Label1, Label2}) {
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
    }
    LblName = formlayout::Place<QLabel>(rows, "LblName", kLblName);
    // Declared so that Form_Load can load rows 1 and up under the same name; this label itself
    // serves as row 0.
    ControlFamilies::Declare(LblName);
    LblLocation = formlayout::Place<QLabel>(rows, "LblLocation", kLblLocation);
    // Selectable, so that a folder can be copied whole.
    LblLocation->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ControlFamilies::Declare(LblLocation);

    picBottom = formlayout::Place<QWidget>(this, "picBottom", kPicBottom);
    Line1 = formlayout::Line(picBottom, "Line1");
    Line2 = formlayout::Line(picBottom, "Line2");
    cmdClose = formlayout::Place<QPushButton>(picBottom, "cmdClose", kCmdClose);
    cmdClose->setText(QStringLiteral("&Sluiten"));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

int frmFileLocations::Run()
{
    // With no rows Form_Load has already told the user, so the dialog is not opened.
    if (!Form_Load())
        return QDialog::Rejected;
    return exec();
}

bool frmFileLocations::Form_Load()
{
    const auto rows = SetupChoices::Locations(m_main.Settings());
    if (rows.empty()) {
        m_main.ShowMsg(QStringLiteral("Er zijn geen directories aanwezig."),
                       MessageBoxes::Exclamation);
        return false;
    }
    ControlFamilies &families = ControlFamilies::Of(this);
    int top = FormControl::Top(LblName);
    std::vector<QWidget *> locations;
    for (int n = 0; n < static_cast<int>(rows.size()); ++n) {
        QWidget *name = LblName;
        QWidget *location = LblLocation;
        if (n > 0) {
            // Counted from the design top of 420: row 1 lies at 660 and row 2 at 900.
            top += kRowStep;
            name = families.Load(QStringLiteral("LblName"), n).Element;
            location = families.Load(QStringLiteral("LblLocation"), n).Element;
            // A label that cannot be loaded ends the list; the rows before it stay.
            if (!name || !location)
                break;
            FormControl::SetTop(name, top);
            FormControl::SetTop(location, top);
            FormControl::SetVisible(name, true);
            FormControl::SetVisible(location, true);
        }
        FormControl::SetText(name, rows[n].first);
        FormControl::SetText(location, rows[n].second);
        locations.push_back(location);
    }

    // Every folder is shown whole: its column as wide as the widest, the window as wide as
    // that up to the screen's width, and the rows scrolled sideways beyond it.
    int columnWidth = FormControl::Width(LblLocation);
    // All rows are measured before a width is set, since the widest decides for every one. The
    // column starts at the first label's width, so short folders do not make it narrower.
    for (const QWidget *location : locations) {
        if (const auto *label = qobject_cast<const QLabel *>(location))
            columnWidth =
                std::max(columnWidth, Twips::FromPixels(label->sizeHint().width() + kTextMargin));
    }
    for (QWidget *location : locations)
        FormControl::SetWidth(location, columnWidth);
    // With the design column this is 2160 + 5280 + 120 = 7560, exactly kFormWidth, so the form
    // grows only when a folder needs more.
    const int rowsWidth = FormControl::Left(LblLocation) + columnWidth + kRightMargin;
    const int rowsBottom = top + kBelowLastRow;
    rowsArea->widget()->resize(Twips::ToPixels(QRect(0, 0, rowsWidth, rowsBottom)).size());
    // The owner's screen is preferred, since this dialog has not been shown yet.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    const int widest =
        screen ? Twips::FromPixels(screen->availableGeometry().width() - kWindowFrame) : rowsWidth;
    // std::clamp needs an upper bound no lower than the lower one, hence the max. Rows of 12000 on
    // a screen with room for 10000 give a form of 10000 that scrolls; with room for only 6000 it
    // stays at 7560.
    const int formWidth = std::clamp(rowsWidth, kFormWidth, std::max(widest, kFormWidth));
    const int scrollBar =
        formWidth < rowsWidth
            ? Twips::FromPixels(rowsArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent))
            : 0;
    // The bar's height is added below the rows, so that it does not cover the last one; without a
    // bar it is 0.
    const int bottomTop = rowsBottom + scrollBar;
    FormControl::SetGeometry(rowsArea, QRect(0, 0, formWidth, bottomTop));

    FormControl::SetWidth(picBottom, formWidth);
    formlayout::FitBottomStrip(picBottom, Line1, Line2, cmdClose);
    FormControl::SetTop(picBottom, bottomTop);
    // The frame is the window system's: the size set here is the inside.
    setFixedSize(
        Twips::ToPixels(QRect(0, 0, formWidth, bottomTop + FormControl::Height(picBottom))).size());
    return true;
}
