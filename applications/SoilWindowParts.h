#pragma once

#include <QStringList>

class QComboBox;
class QLineEdit;
class TUpDown;

// The controls that the soil-temperature and crop-emergence windows share.
namespace soilparts {

QStringList SoilTypes();
QStringList Moistures();

// A list choice only: an edited text can never stand for an index.
QComboBox *ListBox(const char *name, const QStringList &items);
// A number of at most length characters.
QLineEdit *NumberEdit(const char *name, int length);
// A date shown as "ddmmyyyy", stepped by its buttons only.
QLineEdit *DateEdit(const char *name);
TUpDown *UpDown(const char *name);

} // namespace soilparts
