/*
 * Shows message boxes and a folder chooser, finds list items by object or text, and switches the
 * state and colours of controls. The boxes run modally over the active window and return only when
 * closed. Objects in lists are compared as plain addresses and never dereferenced, so any
 * pointer-sized number can serve as one. Colours are taken from the application's palette at the
 * moment of the call, so a later palette change needs a new call.
 */
#include "core/widgets/StandardWidgets.h"

#include "core/Errorhandling.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>

namespace {

void showErrorBox(const QString &caption, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace

void InstallMessageBoxErrorSink()
{
    SetErrorSink([](const QString &caption, const QString &message) {
        QCoreApplication *app = QCoreApplication::instance();
        // Without an application object there is no event loop to show a box, and the message is
        // dropped.
        if (!app)
            return;
        // Widgets may be used on the main thread only. The queued lambda holds copies of both
        // strings, because the caller's may be gone by the time it runs.
        if (QThread::currentThread() == app->thread())
            showErrorBox(caption, message);
        else
            QMetaObject::invokeMethod(
                app, [caption, message] { showErrorBox(caption, message); }, Qt::QueuedConnection);
    });
}

bool ShowMessageBox(const QString &text, const QString &caption, bool withCancel, int kind)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if (kind == 0 || kind == 1)
        icon = QMessageBox::Warning;
    else if (kind == 2)
        icon = QMessageBox::Critical;
    else if (kind == 3)
        icon = QMessageBox::Question;
    QMessageBox box(icon, caption, text,
                    withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                    QApplication::activeWindow());
    // Enter on a box with Cancel therefore answers false. With OK alone, closing the box by Esc
    // counts as OK, since Qt takes a single button as the escape button.
    box.setDefaultButton(withCancel ? QMessageBox::Cancel : QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

bool BrowseForFolder(QWidget *owner, const QString &title, QString *path,
                     const QString &startFolder)
{
    QString start = startFolder;
    // One trailing separator is taken off, so "/home/x/" becomes "/home/x"; the size test keeps
    // the root "/" whole.
    if (start.endsWith(QLatin1Char('\\')) || (start.size() > 1 && start.endsWith(QLatin1Char('/'))))
        start.chop(1);
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, start);
    // An empty result means the chooser was cancelled; path then keeps its old value.
    if (chosen.isEmpty())
        return false;
    *path = chosen;
    return true;
}

namespace {

const void *objectOf(const QVariant &data)
{
    // An item without data counts as holding the null object, so a search for null finds the first
    // such item.
    return data.isValid() ? reinterpret_cast<const void *>(data.value<quintptr>()) : nullptr;
}

} // namespace

int IndexOfObject(const QComboBox *list, const void *object)
{
    for (int i = 0; i < list->count(); ++i) {
        if (objectOf(list->itemData(i)) == object)
            return i;
    }
    // 0 is also the answer when nothing matches or the list is empty, so the result does not tell
    // a miss from a match on the first item.
    return 0;
}

bool SelectListItemByObject(QListWidget *list, const void *object, bool select)
{
    for (int i = 0; i < list->count(); ++i) {
        if (objectOf(list->item(i)->data(Qt::UserRole)) == object) {
            // Without select this only tests whether the object is in the list and leaves the
            // current row alone.
            if (select)
                list->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

bool SelectListItemByText(QListWidget *list, const QString &text, bool select)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text) {
            if (select)
                list->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

namespace {

void colourControl(QWidget *control, bool enabled)
{
    control->setEnabled(enabled);
    QPalette palette = control->palette();
    // setColor without a colour group sets the active, inactive and disabled groups alike, so the
    // colour also shows while the control is disabled.
    palette.setColor(QPalette::Base, enabled ? QApplication::palette().color(QPalette::Base)
                                             : QApplication::palette().color(QPalette::Button));
    control->setPalette(palette);
}

} // namespace

void SetControlsEnabled(QWidget *control, bool enabled, bool wholeContainer)
{
    const auto children = control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // A container's own state and palette stay as they are; one without children is treated as a
    // single control.
    if (wholeContainer && !children.isEmpty()) {
        for (QWidget *child : children)
            colourControl(child, enabled);
    } else {
        colourControl(control, enabled);
    }
}

int EnableChildControls(QWidget *container, const QWidget *excepted, bool enabled)
{
    const auto children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child != excepted)
            child->setEnabled(enabled);
    }
    // The excepted child is counted too.
    return static_cast<int>(children.size());
}

void SetMaskEditColours(QWidget *container, bool active)
{
    // Searches at every depth, unlike the two functions above, and changes the text colour only,
    // not whether an edit is enabled.
    for (QLineEdit *edit : container->findChildren<QLineEdit *>()) {
        if (edit->inputMask().isEmpty())
            continue;
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, active ? QApplication::palette().color(QPalette::WindowText)
                                                : QApplication::palette().color(QPalette::Button));
        edit->setPalette(palette);
    }
}

void SetTabShown(QTabWidget *tabs, int index, bool shown)
{
    // indexOf gives -1 for a page that is not in the tab widget; such a call does nothing.
    if (index < 0)
        return;
    tabs->setTabVisible(index, shown);
    tabs->tabBar()->setTabEnabled(index, shown);
}
