#pragma once

#include <QDialog>
#include <QStringList>

#include <cstdint>

class PlaceNameTable;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The first place at or after a typed beginning, case ignored, compared over at most the
// name's length; the last place when none follows.
struct PlaceMatch
{
    int position = 0;
    // The leading letters of the last name compared that stand for the typed text.
    QString shown;
};
PlaceMatch MatchTypedPlace(const QStringList &names, const QString &typed);

// "Kies plaatsnaam": the user types the beginning of a place's name or clicks it in the list.
class TfrmChooseCity : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmChooseCity(QWidget *parent = nullptr);

    // Lists the table's places and selects index (the first place when it lies outside); true
    // when there is an OK flag to set.
    bool FillList(const PlaceNameTable *table, std::int32_t index, bool *okFlag);
    std::int32_t ChosenIndex() const { return m_chosen; }

    void FormActivate();
    void frmChooseCityChange();
    void frmChooseCityListClick();
    // The highlight moved, by key or by mouse.
    void frmChooseCityListRowChanged(int row);
    void frmChooseCityBbtnOkClick();
    void frmChooseCityBbtnAnnulerenClick();

    QLabel *frmChooseCityL1;
    QLineEdit *frmChooseCityEdit;
    QListWidget *frmChooseCityListBox;
    QPushButton *frmChooseCityBbtnOk;
    QPushButton *frmChooseCityBbtnAnnuleren;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList m_names;
    const PlaceNameTable *m_table = nullptr;
    bool *m_okFlag = nullptr;
    std::int32_t m_chosen = 0;
    bool m_firstActivation = true;
};

// Made once by the main window at start-up and reused by every window that asks.
extern TfrmChooseCity *frmChooseCity;
