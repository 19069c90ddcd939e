#pragma once

#include "presentations/DirtyPrintText.h"

#include <QDialog>
#include <QList>

#include <memory>

class DropDownCombo;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Weersverwachtingen afdrukken": the 3-hourly and daily forecast of one place and run as plain
// fixed-width text, printed straight from the memo on one page.
class TfrmDirtyPrint : public QDialog
{
    Q_OBJECT

public:
    TfrmDirtyPrint(QWidget *owner, const DirtyPrintSources &sources);
    ~TfrmDirtyPrint() override;

    void FillForecastRuns();
    void FillPlaces();
    void BuildText();

    void frmDirtyPrintFiletimeListDropDown();
    void frmDirtyPrintFiletimeListChange();
    void frmDirtyPrintRegionListDropDown();
    void frmDirtyPrintRegionListChange();
    void btnPrintDirtyPrintClick();
    void btnCancelDirtyPrintClick();

    QLabel *frmDirtyPrintL1;
    DropDownCombo *frmDirtyPrintFiletimeList;
    QLabel *frmDirtyPrintL2;
    DropDownCombo *frmDirtyPrintRegionList;
    QPlainTextEdit *mmDirtyPrint;
    QPushButton *btnPrintDirtyPrint;
    QPushButton *btnCancelDirtyPrint;

protected:
    void showEvent(QShowEvent *event) override;

private:
    DirtyPrintText m_text;
    QList<double> m_fileTimes;
    QList<int> m_stations;
};
