#pragma once

#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TUpDown;

// The controls the period and date dialogs share: their read-only time edits, labels, up-down
// pairs, OK and cancel buttons, and how they are placed on the screen.
namespace perioddialog {

void setUpDialog(QDialog *dialog, const char *name, const char *caption, int width, int height);
QLineEdit *timeEdit(QWidget *parent, const char *name, const char *mask, int x, int y, int width);
QPushButton *button(QWidget *parent, const char *name, const char *text, int x, int y);
QLabel *label(QWidget *parent, const char *name, const char *text, int x, int y, int width);
TUpDown *upDown(QWidget *parent, const char *name, int x, int y);
void centre(QWidget *dialog);

} // namespace perioddialog
