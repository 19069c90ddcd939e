/*
 * Builds the controls of fixed-size dialogs at given pixel positions. Each maker creates its
 * control as a child of the parent, which then owns and deletes it, and gives it an object name by
 * which it can be found. Widths vary per call where there is a parameter for them; the heights are
 * fixed here.
 */
#include "core/widgets/PeriodDialogParts.h"

#include "core/widgets/TUpDown.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace perioddialog {

void setUpDialog(QDialog *dialog, const char *name, const char *caption, int width, int height)
{
    // Replaces all window flags at once, and Qt hides a visible window when they change, so this
    // belongs before the dialog is shown.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(QString::fromUtf8(caption));
    dialog->setFixedSize(width, height);
}

QLineEdit *timeEdit(QWidget *parent, const char *name, const char *mask, int x, int y, int width)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setInputMask(QLatin1String(mask));
    // Read-only stops typing only; setText from code still changes the time.
    edit->setReadOnly(true);
    edit->setGeometry(x, y, width, 22);
    return edit;
}

QPushButton *button(QWidget *parent, const char *name, const char *text, int x, int y)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, 90, 27);
    return b;
}

void centre(QWidget *dialog)
{
    // Uses the dialog's present size, so the size must be set first. A 400 x 300 dialog on an
    // available area of 1920 x 1040 at 0,0 goes to 959 - 199, 519 - 149 = 760,370. Without a
    // screen it stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
}

QLabel *label(QWidget *parent, const char *name, const char *text, int x, int y, int width)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, width, 16);
    return l;
}

TUpDown *upDown(QWidget *parent, const char *name, int x, int y)
{
    auto *u = new TUpDown(parent);
    u->setObjectName(QLatin1String(name));
    // As high as the time edit, so that the pair lines up at the same y.
    u->setGeometry(x, y, 16, 22);
    return u;
}

} // namespace perioddialog
