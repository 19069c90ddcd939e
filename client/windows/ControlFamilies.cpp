/*
 * Finds, copies and destroys a window's like-named controls by index. A registry hangs under the
 * top-level window as a direct child; it maps each object name to an ordered map of indexes,
 * filled by the constructor's scan and afterwards by Declare and Load. Load copies the lowest live
 * element through sameKind and copyProperties, and Unload takes an element out of the map before
 * deleting it. The map holds guarded pointers, so an element destroyed elsewhere reads as missing.
 */
#include "client/windows/ControlFamilies.h"

#include "client/windows/FormControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>

namespace {

const char *const kIndex = "Index";

// A new widget of the template's own class, or nothing for a class the windows do not use.
QWidget *sameKind(const QWidget *templ, QWidget *parent)
{
    // The class must match exactly: a subclass ends at nullptr instead of being copied as its
    // plain base.
    const QMetaObject *kind = templ->metaObject();
    if (kind == &QLabel::staticMetaObject)
        return new QLabel(parent);
    if (kind == &QCheckBox::staticMetaObject)
        return new QCheckBox(parent);
    if (kind == &QRadioButton::staticMetaObject)
        return new QRadioButton(parent);
    if (kind == &QPushButton::staticMetaObject)
        return new QPushButton(parent);
    if (kind == &QLineEdit::staticMetaObject)
        return new QLineEdit(parent);
    if (kind == &QPlainTextEdit::staticMetaObject)
        return new QPlainTextEdit(parent);
    if (kind == &QTextEdit::staticMetaObject)
        return new QTextEdit(parent);
    if (kind == &QComboBox::staticMetaObject)
        return new QComboBox(parent);
    if (kind == &QListWidget::staticMetaObject)
        return new QListWidget(parent);
    if (kind == &QGroupBox::staticMetaObject)
        return new QGroupBox(parent);
    if (kind == &QScrollBar::staticMetaObject)
        return new QScrollBar(parent);
    if (kind == &QFrame::staticMetaObject)
        return new QFrame(parent);
    return nullptr;
}

// Carries over the declared properties first, among them the object name under which Register
// files the copy, then the dynamic ones, such as the twips and tag that FormControl keeps.
void copyProperties(const QWidget *from, QWidget *to)
{
    const QMetaObject *kind = from->metaObject();
    for (int i = 0; i < kind->propertyCount(); ++i) {
        const QMetaProperty p = kind->property(i);
        if (!p.isWritable() || !p.isStored() || !p.isDesignable() ||
            qstrcmp(p.name(), "geometry") == 0)
            continue;
        // Only what differs from a new widget's own: writing an empty picture into a label
        // would clear its text.
        const QVariant value = p.read(from);
        if (value.metaType() == QMetaType::fromType<QPixmap>() && value.value<QPixmap>().isNull())
            continue;
        if (value != p.read(to))
            p.write(to, value);
    }
    // The index is what tells the elements apart, so Load gives the copy its own.
    for (const QByteArray &name : from->dynamicPropertyNames()) {
        if (name != kIndex)
            to->setProperty(name.constData(), from->property(name.constData()));
    }
    // Set last, so that the size limits copied above already apply.
    to->setGeometry(from->geometry());
}

} // namespace

ControlFamilies::ControlFamilies(QWidget *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("ControlFamilies"));
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (const auto index = IndexOf(control))
            Register(control, *index);
    }
}

ControlFamilies &ControlFamilies::Of(QWidget *window)
{
    window = window->window();
    auto *families = window->findChild<ControlFamilies *>(QStringLiteral("ControlFamilies"),
                                                          Qt::FindDirectChildrenOnly);
    return families ? *families : *new ControlFamilies(window);
}

// The object name must be set before this call, since Register files by it. Without a registry yet
// the property alone is enough: the constructor's scan finds it.
void ControlFamilies::Declare(QWidget *element, int index)
{
    element->setProperty(kIndex, index);
    auto *families = element->window()->findChild<ControlFamilies *>(
        QStringLiteral("ControlFamilies"), Qt::FindDirectChildrenOnly);
    if (families)
        families->Register(element, index);
}

std::optional<int> ControlFamilies::IndexOf(const QWidget *control)
{
    const QVariant index = control ? control->property(kIndex) : QVariant();
    if (!index.isValid())
        return std::nullopt;
    return index.toInt();
}

// A second element with the same name and index takes the first one's place in the map.
void ControlFamilies::Register(QWidget *element, int index)
{
    m_families[element->objectName()][index] = element;
}

QWidget *ControlFamilies::Element(const QString &name, int index) const
{
    const auto family = m_families.constFind(name);
    if (family == m_families.constEnd())
        return nullptr;
    return family->value(index);
}

// Walks the indexes upwards past elements that are gone: with 0 destroyed and 2 and 5 alive it
// gives 2, and Highest gives 5.
std::optional<int> ControlFamilies::Lowest(const QString &name) const
{
    const auto family = m_families.constFind(name);
    if (family == m_families.constEnd())
        return std::nullopt;
    for (auto it = family->constBegin(); it != family->constEnd(); ++it) {
        if (it.value())
            return it.key();
    }
    return std::nullopt;
}

std::optional<int> ControlFamilies::Highest(const QString &name) const
{
    const auto family = m_families.constFind(name);
    if (family == m_families.constEnd())
        return std::nullopt;
    for (auto it = family->constEnd(); it != family->constBegin();) {
        --it;
        if (it.value())
            return it.key();
    }
    return std::nullopt;
}

QList<QWidget *> ControlFamilies::Controls() const
{
    QList<QWidget *> controls;
    for (QWidget *control : m_window->findChildren<QWidget *>()) {
        // Destroyed elements wait for the event loop without their name.
        if (!control->property("Unloaded").toBool())
            controls << control;
    }
    return controls;
}

// The template is the lowest element alive at the time of the call, so a copy loaded under a lower
// index becomes the template of later ones.
ControlFamilies::Loaded ControlFamilies::Load(const QString &name, int index)
{
    if (QWidget *existing = Element(name, index))
        return {existing, true};
    const auto lowest = Lowest(name);
    if (!lowest)
        return {};
    QWidget *templ = Element(name, *lowest);
    QWidget *copy = sameKind(templ, templ->parentWidget());
    if (!copy)
        return {};
    copyProperties(templ, copy);
    // An explicit hide keeps the copy hidden even if its container is shown later.
    copy->hide();
    copy->setProperty(kIndex, index);
    if (QObject *filter = m_filters.value(name))
        copy->installEventFilter(filter);
    Register(copy, index);
    return {copy, false};
}

bool ControlFamilies::Unload(const QString &name, int index)
{
    QWidget *element = Element(name, index);
    // Refusing the lowest element keeps unloading from taking the family's last template.
    if (!element || index == Lowest(name))
        return false;
    // Out of the map at once, so a Load of the same index before the deferred deletion makes a new
    // copy.
    m_families[name].remove(index);
    // Deleted later: the element may be the one whose event is being handled.
    element->hide();
    element->setProperty("Unloaded", true);
    // An invalid value removes the dynamic property, so IndexOf gives nothing for the dying
    // element.
    element->setProperty(kIndex, QVariant());
    element->deleteLater();
    return true;
}

void ControlFamilies::SetEventFilter(const QString &name, QObject *filter)
{
    // Remembered even for a family with no elements yet, because Load looks it up for each new
    // copy.
    m_filters[name] = filter;
    const auto family = m_families.constFind(name);
    if (family == m_families.constEnd())
        return;
    for (const QPointer<QWidget> &element : *family) {
        if (element)
            element->installEventFilter(filter);
    }
}
