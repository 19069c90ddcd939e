#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class ControlFamilies;
class QScrollBar;
class QWidget;
class modMain;

// Turns controls that a window lays out once into a vertically scrolling list of rows. The
// window gives a container (element 0 of a frame family, see ControlFamilies), a vertical scroll
// bar and, inside the container, element 0 of each control family that a row shows; each row
// is a new frame of the container's family holding a copy of every template. The object keeps
// several such lists, each under a name of the window's choosing. All sizes are in twips.
//
// Expected of the window: AddFrame, the colour and focus choices, Frame, VScrollBar,
// ResizeObjects; then Clear, Add and Refresh to fill the list. It calls VScroll from its scroll
// bar's valueChanged and sets Active to n when a control of row n is clicked.
class clsHPX_ScrollFrame
{
public:
    static constexpr quint32 ActiveColour = 0xE0E0E0u;
    static constexpr quint32 OddColour = 0xE3E3E3u;

    explicit clsHPX_ScrollFrame(modMain &main);

    // False when the name is there already; the empty name is never accepted.
    bool AddFrame(const QString &list);

    QWidget *Frame(const QString &list) const;
    void SetFrame(const QString &list, QWidget *frame);
    QScrollBar *VScrollBar(const QString &list) const;
    void SetVScrollBar(const QString &list, QWidget *bar);
    // Families stretched to the row's width, separated by ";".
    QString ResizeObjects(const QString &list) const;
    void SetResizeObjects(const QString &list, const QString &names);
    // A family shown only in the active row (a row marker).
    QString RecordPointer(const QString &list) const;
    void SetRecordPointer(const QString &list, const QString &family);
    // A family whose element in the active row gets the keyboard focus.
    QString ObjectFocus(const QString &list) const;
    void SetObjectFocus(const QString &list, const QString &family);
    bool ColorActive(const QString &list) const;
    void SetColorActive(const QString &list, bool on);
    bool ColorOdd(const QString &list) const;
    void SetColorOdd(const QString &list, bool on);

    // The row families, those outside the tab order first, then by tab index; ";" between.
    QString ListControls(const QString &list) const;
    qint32 Count(const QString &list) const;
    qint32 Active(const QString &list) const;
    void SetActive(const QString &list, qint32 row);

    bool Activate(const QString &list, qint32 row);
    bool Clear(const QString &list);
    // The new row's index, -1 on failure.
    qint32 Add(const QString &list, bool hideControls, bool makeActive);
    bool Insert(const QString &list, qint32 row, bool after);
    bool Remove(const QString &list, qint32 row);
    bool Refresh(const QString &list, bool activateFirstRow);
    bool VScroll(const QString &list);

private:
    struct List
    {
        QString Name;
        QPointer<QWidget> Parent;
        QPointer<QWidget> Frame;
        QPointer<QScrollBar> VScrollBar;
        QString FrameName;
        QString RecordPointer;
        QString ObjectFocus;
        QStringList RowControls;
        QStringList ResizeObjects;
        qint16 ResizeObjectsCount = 0;
        qint32 Active = 0;
        qint32 TabStopsPerRow = 0;
        bool ColorActive = true;
        bool ColorOdd = false;
        qint32 Count = 0;
        // The width the rows were last stretched to.
        std::optional<int> StretchedTo;
    };

    List *Find(const QString &name);
    const List *Find(const QString &name) const;
    bool TypeIs(QWidget *control, const char *expected);
    void GetObjects(List &list);
    void SetScroll(List &list);
    // The same after row was added at the end.
    void SetScrollAfterAdd(List &list, int row);
    int RowWidth(const List &list) const;
    static void Stretch(QWidget *element, int width);
    void Rescroll(List &list);
    bool Ready(const List &list) const { return list.Parent && list.Frame; }
    ControlFamilies &Families(const List &list) const;
    QWidget *Row(const List &list, int row) const;
    QWidget *Element(const List &list, const QString &family, int row) const;
    void CopyRow(const List &list, int from, int to);
    void Focus(const List &list, int row);
    void Report(const List &list, const char *procedure, int number, const QString &what);

    modMain &m_main;
    std::vector<List> m_lists;
};
