#pragma once

#include "presentations/components/CvNumberText.h"

#include <QLineEdit>

#include <cstdint>

// A single-line edit for decimal numbers with a fixed number of digits and decimals, "," as
// decimal sign, sign keys, an optional range check, focus colours and an optional flat border.
// With Digits -1 it is a plain edit.
class TCvEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TCvEdit(QWidget *owner = nullptr);

    bool FlatParentColor() const { return m_flatParentColor; }
    void SetFlatParentColor(bool on);
    bool Flat() const { return m_flat; }
    void SetFlat(bool on);
    // Stored colours (0x00BBGGRR or a system colour).
    std::uint32_t FocusColor = 0x80000005;
    std::uint32_t NoFocusColor = 0x80000005;
    std::uint32_t FlatLineColor() const { return m_flatLineColor; }
    void SetFlatLineColor(std::uint32_t colour);
    bool MoveWithFormResize() const { return m_moveWithFormResize; }
    void SetMoveWithFormResize(bool on);
    int Digits() const { return m_rules.Digits; }
    void SetDigits(int digits);
    int Precision() const { return m_rules.Precision; }
    void SetPrecision(int precision);
    bool BeepOnError = true;
    bool BoundsEnabled = false;
    // The smallest positive normal float, not the most negative value.
    double BoundLower = 1.1754943508222875e-38;
    double BoundUpper = 3.4028234663852886e+38;
    QString TextBoundsCheck = QStringLiteral("Value must be between %1 and %2.");
    QString TextError = QStringLiteral("Error");
    int Identifier = 0;
    static inline const QString Version = QStringLiteral("1.0.0");
    // Width follows Digits and Precision while on.
    bool AutoSize = true;

    bool ValueMissing() const { return m_valueMissing; }
    bool TextValid() const { return m_textValid; }

    double GetValue();
    // A value the edit cannot hold empties it.
    void SetValue(double value);
    double TextToValue(const QString &text);
    bool IsNumberText(const QString &text) const { return m_rules.IsNumberText(text); }
    bool AcceptText(const QString &text);
    QString TextWithInsert(const QString &insert) const;
    void RedrawBorder();
    void AdjustWidth();
    // With MoveWithFormResize the left and top follow the form's client size.
    void SetBounds(int left, int top, int width, int height);

    void Paste();
    void Cut();
    void Clear();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CvNumberText::EditState state() const;
    void refuse();
    void take(const CvNumberText::Candidate &candidate);
    void typed(QChar key);
    void insertText(const QString &text);

    CvNumberText m_rules;
    QWidget *m_ownerForm = nullptr;
    bool m_flatParentColor = false;
    bool m_flat = false;
    std::uint32_t m_flatLineColor = 0x80000005;
    bool m_moveWithFormResize = false;
    double m_leftFraction = 0;
    double m_topFraction = 0;
    bool m_mouseInside = false;
    bool m_hasFocus = false;
    bool m_valueMissing = true;
    bool m_textValid = false;
};
