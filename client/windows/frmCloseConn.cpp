/*
 * Builds a fixed-size modal question about breaking the telephone connection and writes the answer
 * into the caller's settings. Both buttons set the disconnect choice and then accept, which leads
 * through done, where the check box is stored before the dialog closes. The settings are held by
 * reference and must outlive the dialog.
 */
#include "client/windows/frmCloseConn.h"

#include "client/base/ClientSettings.h"
#include "client/windows/FormLayout.h"
#include "client/windows/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

// Design-time layout, in twips.
constexpr QRect kForm(0, 0, 5235, 2295);
constexpr QRect kPicture1(180, 180, 480, 480);
constexpr QRect kLblTxt(840, 180, 4215, 735);
constexpr QRect kLine1(120, 1080, 4995, 15);
// Starts at 1080 + 15 = 1095, directly under kLine1, so the sunken and the plain line read as one
// edge.
constexpr QRect kLine2(120, 1095, 4995, 15);
constexpr QRect kCheck1(180, 1260, 4875, 285);
constexpr QRect kCmdYes(2220, 1680, 1335, 435);
constexpr QRect kCmdNo(3720, 1680, 1335, 435);

} // namespace

frmCloseConn::frmCloseConn(ClientSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    using formlayout::Place;
    setObjectName(QStringLiteral("frmCloseConn"));
    setWindowTitle(QStringLiteral("Verbinding afsluiten?"));
    setModal(true);
    setFixedSize(Twips::ToPixels(kForm).size());

    Picture1 = Place<QLabel>(this, "Picture1", kPicture1);
    Picture1->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(Picture1->size()));
    LblTxt = Place<QLabel>(this, "LblTxt", kLblTxt);
    LblTxt->setWordWrap(true);
    LblTxt->setText(QStringLiteral("De communicatie is voltooid, wilt u de telefoonverbinding "
                                   "met het internet verbreken?"));
    Line1 = Place<QFrame>(this, "Line1", kLine1);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line2 = Place<QFrame>(this, "Line2", kLine2);
    Line2->setFrameShape(QFrame::HLine);
    Line2->setFrameShadow(QFrame::Plain);
    Check1 = Place<QCheckBox>(this, "Check1", kCheck1);
    Check1->setText(QStringLiteral("Deze vraag in het vervolg niet meer stellen"));
    CmdYes = Place<QPushButton>(this, "CmdYes", kCmdYes);
    CmdYes->setText(QStringLiteral("&Ja"));
    CmdYes->setDefault(true);
    CmdNo = Place<QPushButton>(this, "CmdNo", kCmdNo);
    CmdNo->setText(QStringLiteral("&Nee"));

    connect(CmdYes, &QPushButton::clicked, this, &frmCloseConn::CmdYes_Click);
    connect(CmdNo, &QPushButton::clicked, this, &frmCloseConn::CmdNo_Click);
}

void frmCloseConn::CmdYes_Click()
{
    m_settings.RasAutoDisconnect = true;
    accept();
}

void frmCloseConn::CmdNo_Click()
{
    // "No" accepts as well: the answer lies in the setting, and the dialog's result does not tell
    // the two buttons apart.
    m_settings.RasAutoDisconnect = false;
    accept();
}

void frmCloseConn::done(int result)
{
    // QDialog's accept and reject both end in done, so Escape stores the check box too, while
    // RasAutoDisconnect then keeps its earlier value.
    Form_Unload();
    QDialog::done(result);
}

void frmCloseConn::Form_Unload()
{
    // A second call to done leaves the value stored by the first.
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_settings.RasNoCheckDisconnect = Check1->isChecked();
}
