#pragma once

#include "core/widgets/TwoListMove.h"

#include <QFrame>
#include <QStringList>

class QGroupBox;
class QLabel;
class QListWidget;
class QToolButton;

// Splits texts over an available (left) and a selected (right) list with buttons, double
// clicks and drags, lays itself and its owner out for the widest text, and can refuse a move
// that leaves a list below a minimum. Items are plain texts with an optional object.
class TfrmDragDrop : public QFrame
{
    Q_OBJECT

public:
    // The owner, when it is a widget, is resized to fit the lists.
    explicit TfrmDragDrop(QWidget *owner, QWidget *parent = nullptr);

    // Items are texts with their objects; the lists are kept until the last GetLists. False,
    // with both lists emptied, when either list is missing.
    bool Setup(const QString &sourceCaption, const QString &destCaption,
               const QString &messageCaption, bool showIncludeAll, bool showExcludeAll,
               TwoListItems *available, TwoListItems *selected, bool checkSource, int minSource,
               const QString &messageSource, bool checkDest, int minDest,
               const QString &messageDest, int wishedWidth, int wishedHeight);
    // Both lists' texts, in their order, without objects.
    void GetLists();
    TwoListItems Items(const QListWidget *list) const;

    void spbtnIncludeClick();
    void spbtnExcludeClick();
    void spbtnIncludeAllClick();
    void spbtnExcludeAllClick();
    // A drag from source: snapshot and the cursor for its number of selected items.
    void ListStartDrag(QListWidget *source);
    // The drop of source's selected items on target at a point of the target's viewport.
    void ListDragDrop(QListWidget *target, QListWidget *source, QPoint at);
    void ListEndDrag(QListWidget *source);

    static Qt::CursorShape DragCursor(int selectedCount);

    QGroupBox *grpbx;
    QLabel *lblSource;
    QLabel *lblDest;
    QListWidget *tlstSource;
    QListWidget *tlstDest;
    QWidget *PanelBut;
    QToolButton *spbtnInclude;
    QToolButton *spbtnIncludeAll;
    QToolButton *spbtnExcludeAll;
    QToolButton *spbtnExclude;

private:
    void SaveLists();
    void RestoreLists();
    void CheckCounts(QListWidget *list, int i);
    void MoveSelected(QListWidget *from, QListWidget *to);
    void MoveAll(QListWidget *from, QListWidget *to);
    void SelectIndex(QListWidget *list, int i);
    void UpdateButtons();

    TwoListItems *AvailableItems = nullptr;
    TwoListItems *SelectedItems = nullptr;
    TwoListItems SavedSource;
    TwoListItems SavedDest;
    QWidget *OwnerControl = nullptr;
    bool CheckSource = false;
    bool CheckDest = false;
    int MinSource = 0;
    int MinDest = 0;
    QString MessageSource;
    QString MessageDest;
    QString MessageCaption;
};
