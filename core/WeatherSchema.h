#pragma once

#include "platform/db/TableDef.h"

#include <QList>
#include <QStringList>

// The one definition of the weather database's tables, the shared table EpsInfo and the data
// folder tree, used by TRV and by the database tool alike.
namespace WeatherSchema {

// In the order in which the tables are created.
enum class WeatherTable {
    Elements,
    NlRadar,
    DlRadar,
    GbRadar,
    TextSrt,
    TextLng,
    FcstSrt,
    FcstMid,
    FcstLng,
    ObsRo,
    ObsLo,
    ObsRk,
    Sat,
    Charts,
    Normalen,
    Eps
};

const QList<WeatherTable> &CreationOrder();
const db::TableDef &Definition(WeatherTable table);
const db::TableDef &EpsInfo();

// The element columns of the station tables ("El4", "El5", ...) in their column order.
struct StationElement
{
    int element;
    db::FieldType type; // Smallint or Float
};
const QList<StationElement> &StationElements();

// The folders below a data folder, parents first, in the order they are made.
const QStringList &DataFolders();

} // namespace WeatherSchema
