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

} // namespace

frmFileLocations::frmFileLocations(modMain &main, QWidget *owner) : QDialog(owner), m_main(main)
{
    setObjectName(QStringLiteral("frmFileLocations"));
    setWindowTitle(QStringLiteral("Bestandslocaties"));

    Label1 = formlayout::Place<QLabel>(this, "Label1", kLabel1);
    Label1->setText(QStringLiteral("Naam"));
    Label2 = formlayout::Place<QLabel>(this, "Label2", kLabel2);
    Label2->setText(QStringLiteral("Locatie"));
    for (QLabel *heading : {Label1, Label2}) {
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
    }
    LblName = formlayout::Place<QLabel>(this, "LblName", kLblName);
    ControlFamilies::Declare(LblName);
    LblLocation = formlayout::Place<QLabel>(this, "LblLocation", kLblLocation);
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
    for (int n = 0; n < static_cast<int>(rows.size()); ++n) {
        QWidget *name = LblName;
        QWidget *location = LblLocation;
        if (n > 0) {
            top += kRowStep;
            name = families.Load(QStringLiteral("LblName"), n).Element;
            location = families.Load(QStringLiteral("LblLocation"), n).Element;
            if (!name || !location)
                break;
            FormControl::SetTop(name, top);
            FormControl::SetTop(location, top);
            FormControl::SetVisible(name, true);
            FormControl::SetVisible(location, true);
        }
        FormControl::SetText(name, rows[n].first);
        FormControl::SetText(location, rows[n].second);
    }

    formlayout::FitBottomStrip(picBottom, Line1, Line2, cmdClose);
    const int bottomTop = top + kBelowLastRow;
    FormControl::SetTop(picBottom, bottomTop);
    // The frame is the window system's: the size set here is the inside.
    setFixedSize(
        Twips::ToPixels(QRect(0, 0, kFormWidth, bottomTop + FormControl::Height(picBottom)))
            .size());
    return true;
}
