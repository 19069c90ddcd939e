#pragma once

#include <QRect>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QWidget;

// A Qt widget seen as a control of the client's windows: its kind, its position and size in
// twips, its tag, colour, tab index and contents. Positions and sizes are kept in twips on the
// widget, so that sums of them stay exact, and shown in pixels through Twips. A widget that was
// placed in pixels only is measured in twips from its pixels.
//
// Kinds: "Frame" (a QFrame or QGroupBox), "Line" (a QFrame drawn as a line), "Label", "Image"
// (a label with a picture), "CheckBox", "OptionButton", "CommandButton", "TextBox",
// "ComboBox", "ListBox", "VScrollBar", "HScrollBar"; "Nothing" for no widget.
class FormControl
{
public:
    // Colours are the platform's values: red in the low byte; with the high bit set, a
    // system colour by its number.
    static constexpr quint32 ButtonFace = 0x8000000Fu;

    static QString TypeName(const QWidget *control);
    static bool IsLine(const QWidget *control)
    {
        return TypeName(control) == QLatin1String("Line");
    }

    static QRect Geometry(const QWidget *control);
    static void SetGeometry(QWidget *control, const QRect &twips);
    static int Left(const QWidget *control) { return Geometry(control).x(); }
    static int Top(const QWidget *control) { return Geometry(control).y(); }
    static int Width(const QWidget *control) { return Geometry(control).width(); }
    static int Height(const QWidget *control) { return Geometry(control).height(); }
    static void SetLeft(QWidget *control, int twips);
    static void SetTop(QWidget *control, int twips);
    static void SetWidth(QWidget *control, int twips);
    static void SetHeight(QWidget *control, int twips);

    // A line's end points.
    struct Ends
    {
        int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    };
    static Ends LineEnds(const QWidget *line);
    static void SetLineEnds(QWidget *line, const Ends &ends);

    // Visible as far as the control itself is concerned, whether or not its window is shown.
    static bool Visible(const QWidget *control);
    static void SetVisible(QWidget *control, bool visible);
    // Moves the control into another container, keeping its place and its visibility.
    static void SetContainer(QWidget *control, QWidget *container);

    static QString Tag(const QWidget *control);
    static void SetTag(QWidget *control, const QString &tag);
    // Nothing while no colour was given.
    static std::optional<quint32> BackColor(const QWidget *control);
    static void SetBackColor(QWidget *control, quint32 colour);
    // Nothing for a control outside the tab order (no index given, a line or an image); a line
    // or an image refuses one.
    static std::optional<int> TabIndex(const QWidget *control);
    static bool SetTabIndex(QWidget *control, int index);

    // Caption or text, whichever the kind has.
    static std::optional<QString> Text(const QWidget *control);
    static bool SetText(QWidget *control, const QString &text);
    // A check box's state (0, 1, 2), an option button's (0, 1) or a scroll bar's position.
    static std::optional<int> Value(const QWidget *control);
    static bool SetValue(QWidget *control, int value);
    static std::optional<bool> Locked(const QWidget *control);
    static bool SetLocked(QWidget *control, bool locked);

    // The items of a list or combo box with their numbers, and the selected one (-1: none).
    using Items = std::vector<std::pair<QString, qint32>>;
    static bool HasItems(const QWidget *control);
    static Items ItemList(const QWidget *control);
    static void SetItemList(QWidget *control, const Items &items);
    static int ListIndex(const QWidget *control);
    static void SetListIndex(QWidget *control, int index);
};
