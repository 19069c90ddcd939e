#pragma once

#include <QFrame>

#include <cstdint>

class QColorDialog;
class QToolButton;
class TShape;

// A colour button with its colour bar under the glyph and a small button that opens the colour
// dialog. The owner handles the colour button's clicks (spbtnSelect); the picker tells it of a
// colour the user confirmed in the dialog.
class TframeColorPicker : public QFrame
{
    Q_OBJECT

public:
    explicit TframeColorPicker(QWidget *parent = nullptr);

    // A stored colour: 0x00BBGGRR, or a system colour (0x80000000 + index).
    void SetColor(std::uint32_t colour);
    std::uint32_t Color() const { return m_color; }
    // Both buttons; hints show only for a text that is not empty.
    void SetHint(const QString &text);
    bool GetDown() const;
    // Only a button of a group stays down.
    void SetDown(bool down);
    // Not 0: spbtnSelect stays down when clicked, up again at the next click; pickers of one
    // window with the same group take turns being down.
    void SetGroupIndex(int group);
    int GroupIndex() const { return m_group; }

    void spbtnDialogClick();

    QToolButton *spbtnSelect;
    QToolButton *spbtnDialog;
    TShape *shpButton;
    QColorDialog *clrDialog;

signals:
    // Only after the user confirmed a colour in the dialog.
    void OnColorChanged(TframeColorPicker *sender);

private:
    void releaseGroupMates();

    std::uint32_t m_color = 0;
    int m_group = 0;
};
