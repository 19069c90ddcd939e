#pragma once

#include <QString>

// One column of a data grid: its title, the field it shows and its width in pixels.
struct GridColumn
{
    QString TitleCaption;
    QString FieldName;
    int Width = 64;
    bool Visible = true;
};
