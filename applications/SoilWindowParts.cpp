/*
 * Makes the input controls for the soil windows, each with its object name set and its limits
 * applied. The controls are created without a parent, so the caller has to place them in a layout
 * or under a widget that will own them.
 */
#include "applications/SoilWindowParts.h"

#include "core/widgets/TUpDown.h"

#include <QComboBox>
#include <QLineEdit>

namespace soilparts {

// The order is that of the columns in DampingDepthTable, as the chosen index is used there
// directly.
QStringList SoilTypes()
{
    return {QStringLiteral("Zand"),         QStringLiteral("Leming zand"),
            QStringLiteral("Klei"),         QStringLiteral("Zavel"),
            QStringLiteral("Leem en loss"), QStringLiteral("Kom- en potklei"),
            QStringLiteral("Veen")};
}

// The order is that of the rows in DampingDepthTable.
QStringList Moistures()
{
    return {QStringLiteral("Nat"), QStringLiteral("Vochtig"), QStringLiteral("Droog")};
}

QComboBox *ListBox(const char *name, const QStringList &items)
{
    auto *box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->setEditable(false);
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}

QLineEdit *NumberEdit(const char *name, int length)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    // This limits the length only; the text can still be something other than a number.
    edit->setMaxLength(length);
    edit->setFixedWidth(52);
    return edit;
}

QLineEdit *DateEdit(const char *name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setInputMask(QStringLiteral("99/99/9999; "));
    edit->setReadOnly(true);
    edit->setFixedWidth(84);
    return edit;
}

TUpDown *UpDown(const char *name)
{
    auto *ud = new TUpDown;
    ud->setObjectName(QLatin1String(name));
    return ud;
}

} // namespace soilparts
