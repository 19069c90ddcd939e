#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

// The control families of one window: like controls that share one object name and are told
// apart by their "Index" property. The window places element 0 of each family (Declare);
// further elements are copies of the lowest one, made and destroyed while the window runs. A
// copy starts hidden and inside the same container; it has the template's properties, and the
// family's event filter is installed on it, so that one handler serves every element.
class ControlFamilies : public QObject
{
    Q_OBJECT

public:
    // The families of the widget's window, collected when first asked for.
    static ControlFamilies &Of(QWidget *window);
    // Makes the widget an element of the family named by its object name.
    static void Declare(QWidget *element, int index = 0);
    // Nothing for a widget that belongs to no family.
    static std::optional<int> IndexOf(const QWidget *control);

    QWidget *Element(const QString &name, int index) const;
    std::optional<int> Lowest(const QString &name) const;
    std::optional<int> Highest(const QString &name) const;
    // Every control of the window, in the window's own order; destroyed elements are gone.
    QList<QWidget *> Controls() const;

    struct Loaded
    {
        QWidget *Element = nullptr; // nothing when the family is unknown or cannot be copied
        bool Existed = false;       // the element was there already and is given as it is
    };
    Loaded Load(const QString &name, int index);
    // The lowest element stays; false for it and for an element that does not exist.
    bool Unload(const QString &name, int index);

    void SetEventFilter(const QString &name, QObject *filter);

private:
    explicit ControlFamilies(QWidget *window);
    void Register(QWidget *element, int index);

    QWidget *m_window;
    QHash<QString, QMap<int, QPointer<QWidget>>> m_families;
    QHash<QString, QPointer<QObject>> m_filters;
};
