/*
 * Builds a two-part colour control: a button with a colour bar on it and a narrow arrow button
 * that opens a colour dialog. SetColor keeps the stored colour and the bar in step, at start-up
 * and after a confirmed dialog. The group logic rests on the toggled signal of the colour button,
 * so a click and a call of SetDown release the other pickers alike.
 */
#include "core/widgets/TframeColorPicker.h"

#include "core/widgets/TShape.h"
#include "platform/colour/ColorRef.h"

#include <QColorDialog>
#include <QToolButton>

TframeColorPicker::TframeColorPicker(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frameColorPicker"));
    setFixedSize(38, 26);

    spbtnSelect = new QToolButton(this);
    spbtnSelect->setObjectName(QStringLiteral("spbtnSelect"));
    spbtnSelect->setGeometry(0, 0, 26, 26);
    spbtnSelect->setAutoRaise(true);
    spbtnSelect->setIconSize(QSize(18, 16));

    spbtnDialog = new QToolButton(this);
    spbtnDialog->setObjectName(QStringLiteral("spbtnDialog"));
    spbtnDialog->setGeometry(26, 0, 12, 26);
    spbtnDialog->setAutoRaise(true);
    spbtnDialog->setArrowType(Qt::DownArrow);

    // On the lower part of the colour button; clicks go through it to the button.
    shpButton = new TShape(spbtnSelect);
    shpButton->setObjectName(QStringLiteral("shpButton"));
    shpButton->setGeometry(4, 19, 18, 4);
    shpButton->setAttribute(Qt::WA_TransparentForMouseEvents);
    shpButton->setEnabled(false);

    clrDialog = new QColorDialog(this);
    clrDialog->setObjectName(QStringLiteral("clrDialog"));
    clrDialog->setOption(QColorDialog::DontUseNativeDialog);

    connect(spbtnDialog, &QToolButton::clicked, this, &TframeColorPicker::spbtnDialogClick);
    connect(spbtnSelect, &QToolButton::toggled, this, [this](bool down) {
        if (down)
            releaseGroupMates();
    });

    // Comes after shpButton is made, since SetColor paints through it.
    SetColor(colorref::make(255, 0, 0));
}

void TframeColorPicker::SetColor(std::uint32_t colour)
{
    m_color = colour;
    shpButton->SetShapeColor(colorref::toQColor(colour));
}

void TframeColorPicker::SetHint(const QString &text)
{
    spbtnSelect->setToolTip(text);
    spbtnDialog->setToolTip(text);
}

bool TframeColorPicker::GetDown() const
{
    return spbtnSelect->isChecked();
}

void TframeColorPicker::SetDown(bool down)
{
    spbtnSelect->setChecked(down);
}

void TframeColorPicker::SetGroupIndex(int group)
{
    m_group = group;
    // Released while still checkable, as setChecked has no effect on a button that is not.
    if (group == 0)
        spbtnSelect->setChecked(false);
    spbtnSelect->setCheckable(group != 0);
}

void TframeColorPicker::spbtnDialogClick()
{
    clrDialog->setCurrentColor(colorref::toQColor(m_color));
    if (clrDialog->exec() != QDialog::Accepted)
        return;
    // Stored before the signal goes out, so a handler that asks Color() gets the new value.
    SetColor(colorref::fromQColor(clrDialog->currentColor()));
    emit OnColorChanged(this);
}

void TframeColorPicker::releaseGroupMates()
{
    if (m_group == 0)
        return;
    // Searches from the window down, so pickers under different parents can share a group.
    // Releasing one fires its toggled signal with false, which starts no further round.
    for (TframeColorPicker *other : window()->findChildren<TframeColorPicker *>()) {
        if (other != this && other->m_group == m_group && other->GetDown())
            other->SetDown(false);
    }
}
