#pragma once

#include "core/widgets/TwoListMove.h"

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;

// A list's smallest allowed number of items and the message shown when it falls below it.
struct TwoListMinimum
{
    bool on = false;
    int minimum = 0;
    QString message;
};

// The modal chooser that splits items over "Beschikbare Elementen:" and "Geselecteerde
// elementen:" with buttons, double clicks and drags; OK copies both lists to the caller's.
class TfrmDragDropForm : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDragDropForm(QWidget *parent = nullptr);

    // Fills both lists and hands over the result lists, the OK flag and the minimum rules;
    // true when there is an OK flag to set.
    bool Fill(const TwoListItems &available, const TwoListItems &selected,
              QStringList *sourceResult, QStringList *selectedResult, bool *okFlag,
              const TwoListMinimum &sourceMinimum = {}, const TwoListMinimum &selectedMinimum = {});

    TwoListItems Items(const QListWidget *list) const;
    // True once an operation has backed the lists up (only with a minimum rule on).
    bool HasBackup() const { return m_backedUp; }

    void frmDragDropIncludeBtnClick();
    void frmDragDropExcludeBtnClick();
    void frmDragDropInAllBtnClick();
    void ExcAllBtnClick();
    void ListStartDrag();
    // The drop of source's selected items on target at row (-1 or past the end: appended).
    void ListDragDrop(QListWidget *source, QListWidget *target, int row);
    void ListEndDrag(QListWidget *source);
    void frmDragDropOKBtnClick();
    void frmDragDropAnnulerenBtnClick();

    QGroupBox *grpbxDragDropLists;
    QWidget *PanelSrc;
    QLabel *frmDragDropSrcLabel;
    QListWidget *frmDragDropSrcList;
    QWidget *PanelDst;
    QLabel *frmDragDropDstLabel;
    QListWidget *frmDragDropDstList;
    QWidget *PanelBut;
    QToolButton *frmDragDropIncludeBtn;
    QToolButton *frmDragDropInAllBtn;
    QToolButton *frmDragDropExAllBtn;
    QToolButton *frmDragDropExcludeBtn;
    QWidget *Panel1;
    QPushButton *frmDragDropOKBtn;
    QPushButton *frmDragDropAnnulerenBtn;

private:
    void MoveSelected(QListWidget *from, QListWidget *to);
    void MoveAll(QListWidget *from, QListWidget *to);
    void Backup();
    void Restore();
    // Shows the broken rules' messages and undoes the operation; reselects row in list.
    void CheckMinimums(QListWidget *list, int row);
    void UpdateButtons();

    QStringList *m_sourceResult = nullptr;
    QStringList *m_selectedResult = nullptr;
    bool *m_okFlag = nullptr;
    TwoListMinimum m_sourceMinimum;
    TwoListMinimum m_selectedMinimum;
    TwoListItems m_sourceBackup;
    TwoListItems m_selectedBackup;
    bool m_backedUp = false;
};

// Made once by the main window at start-up and reused by every window that asks.
extern TfrmDragDropForm *frmDragDropForm;
