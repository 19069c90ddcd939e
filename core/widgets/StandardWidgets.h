#pragma once

#include "core/Standard.h" // SetBusyCursor, which lived here

#include <QString>

class QComboBox;
class QListWidget;
class QTabWidget;
class QWidget;

// The helpers of TRV that work on windows and controls.

// Routes ShowLastError to a modal box captioned "Fout" with an error icon. Off the main thread
// the box is posted to the main thread and the caller goes on at once.
void InstallMessageBoxErrorSink();

// Kind: 0 or 1 warning, 2 error, 3 question, other no icon. With cancel: OK and Cancel, Cancel
// the default. True when OK was pressed.
bool ShowMessageBox(const QString &text, const QString &caption, bool withCancel, int kind);

// The folder chooser, opening on startFolder; true with the chosen folder.
bool BrowseForFolder(QWidget *owner, const QString &title, QString *path,
                     const QString &startFolder);

// Items carry their object as a pointer in Qt::UserRole.
int IndexOfObject(const QComboBox *list, const void *object);
bool SelectListItemByObject(QListWidget *list, const void *object, bool select);
bool SelectListItemByText(QListWidget *list, const QString &text, bool select);

// Enables the control (or, for a container, each of its children) and gives it the window
// colour when enabled, the button-face colour when not.
void SetControlsEnabled(QWidget *control, bool enabled, bool wholeContainer);
// Every direct child but the excepted one; the number of children.
int EnableChildControls(QWidget *container, const QWidget *excepted, bool enabled);
// Every masked edit inside the container: window-text colour when active, button face when not.
void SetMaskEditColours(QWidget *container, bool active);

// Shows or hides a tab. A hidden tab is reached by no key either: the tab widget's Ctrl+Tab
// passes over disabled tabs only, so a hidden one is disabled in the tab bar too (its page
// keeps its own state).
void SetTabShown(QTabWidget *tabs, int index, bool shown);
