#pragma once

#include "applications/ApplicationWindow.h"
#include "applications/Psychrometrics.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TUpDown;

// "Toepassing Luchtvochtigheid": from the air pressure, the air temperature and one humidity
// quantity, the thirteen quantities of the psychrometric table.
class TfrmToepLuchtvochtig : public ApplicationWindow
{
    Q_OBJECT

public:
    static constexpr int kTypeCode = 39;

    explicit TfrmToepLuchtvochtig(TMainFrame &frame, QWidget *owner = nullptr);

    ChildWindowClass WindowClass() const override { return ChildWindowClass::ToepLuchtvochtig; }
    int PresentationType() const override { return kTypeCode; }

    QTableWidget *Table() const { return m_table; }

    void Calculate();

protected:
    void PrintWindow() override;

private:
    // One humidity quantity: its edit and its steppers.
    struct Group
    {
        QLineEdit *edit = nullptr;
        TUpDown *whole = nullptr;
        TUpDown *tenths = nullptr;
    };

    void FormCreate();
    void ToepLuchtvochtigVarRadioClick();
    psychrometrics::Given GivenQuantity() const;
    void StepTemperature(int direction, double step);
    void StepBelowTemperature(QLineEdit *edit, int direction, double step);
    void ShowMessage(const QString &text);

    QLineEdit *m_drukEdit;
    QLineEdit *m_tempEdit;
    QGroupBox *m_varRadio;
    QButtonGroup *m_varButtons;
    Group m_bol;
    Group m_dauw;
    Group m_rel;
    QPushButton *m_bereken;
    QTableWidget *m_table;
};
