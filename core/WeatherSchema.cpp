/*
 * Describes the weather database as data: the fields and indexes of its tables, the order in which
 * to create them, the station elements and the folders for the files. Small helpers build the
 * field lists that several tables share, and makeDefinitions joins them into one list that
 * Definition indexes by the enumerator's value. StationElements is the common source for the
 * station tables' columns and for the element check in WeatherQueries, so the two cannot drift
 * apart. The accessors return references to static objects built on first use, which stay valid
 * while the program runs.
 */
#include "core/WeatherSchema.h"

namespace WeatherSchema {

using db::FieldDef;
using db::FieldType;
using db::IndexDef;
using db::TableDef;

namespace {

QList<FieldDef> pictureFields()
{
    return {{"InsertTime", FieldType::DateTime},
            {"FileTime", FieldType::DateTime},
            {"VersionNo", FieldType::Integer},
            {"FileName", FieldType::String, 20},
            {"InfoString", FieldType::String, 40}};
}

QList<FieldDef> typedPictureFields()
{
    // Sat and Charts each hold several kinds of picture in one table, and Type tells them apart.
    // It is appended, so the shared fields keep their positions.
    return pictureFields() << FieldDef{"Type", FieldType::Integer};
}

QList<FieldDef> textFields()
{
    return {{"InsertTime", FieldType::DateTime}, {"FileTime", FieldType::DateTime},
            {"Regio", FieldType::Integer},       {"VersionNo", FieldType::Integer},
            {"FileName", FieldType::String, 20}, {"InfoString", FieldType::String, 40}};
}

QList<FieldDef> stationFields()
{
    QList<FieldDef> fields{{"FileTime", FieldType::DateTime},
                           {"Station", FieldType::Integer},
                           {"Dtg", FieldType::DateTime}};
    // Each element adds one column named after its number, such as El4 or El166. With the three
    // fixed fields the 39 elements give 42 columns, the same in all six station tables.
    for (const StationElement &element : StationElements())
        fields << FieldDef{QStringLiteral("El%1").arg(element.element), element.type};
    return fields;
}

TableDef epsDefinition()
{
    QList<FieldDef> fields{{"FileTime", FieldType::DateTime}, {"model_dtg", FieldType::DateTime},
                           {"stat_id", FieldType::Integer},   {"element_id", FieldType::Integer},
                           {"curve_id", FieldType::Smallint}, {"bron_id", FieldType::Smallint}};
    // Both ends are included: value_0, value_6 and so on to value_360 make 61 columns, after the
    // six that identify the row.
    for (int hours = 0; hours <= 360; hours += 6)
        fields << FieldDef{QStringLiteral("value_%1").arg(hours), FieldType::Float};
    return {"Eps.DB",
            fields,
            {{"EpsIdxPk",
              {"FileTime", "model_dtg", "stat_id", "element_id", "curve_id", "bron_id"},
              true,
              true},
             {"EpsIdx1", {"FileTime", "curve_id"}},
             {"EpsIdx2", {"FileTime", "stat_id", "element_id"}},
             {"EpsIdx3", {"FileTime", "stat_id", "curve_id"}},
             {"FileTime", {"FileTime"}}}};
}

QList<TableDef> makeDefinitions()
{
    // The position in this list is the table's identity, because Definition uses int(table) as the
    // index: Elements must have the value 0, NlRadar 1 and Eps 15. Inserting or moving an entry
    // without the same change in WeatherTable would hand out the wrong definition.
    return {
        {"Elements.DB",
         {{"Element", FieldType::Smallint},
          {"Name", FieldType::String, 50},
          {"ShortName", FieldType::String, 50},
          {"Unit", FieldType::String, 12},
          {"MinValue", FieldType::Float},
          {"MaxValue", FieldType::Float},
          {"Margin", FieldType::Float},
          {"Steps", FieldType::Float},
          {"MinOnAx", FieldType::Boolean},
          {"MaxOnAx", FieldType::Boolean}},
         {}},
        {"NlRadar.DB", pictureFields(), {}},
        {"DlRadar.DB", pictureFields(), {}},
        {"GbRadar.DB", pictureFields(), {}},
        {"TextSrt.DB", textFields(), {}},
        {"TextLng.DB", textFields(), {}},
        {"FcstSrt.DB", stationFields(), {}},
        {"FcstMid.DB", stationFields(), {}},
        {"FcstLng.DB", stationFields(), {}},
        {"ObsRo.DB", stationFields(), {}},
        {"ObsLo.DB", stationFields(), {}},
        {"ObsRk.DB", stationFields(), {}},
        {"Sat.DB", typedPictureFields(), {}},
        {"Charts.DB", typedPictureFields(), {}},
        {"Normalen.DB",
         {{"Station", FieldType::Integer},
          {"Dtg", FieldType::DateTime},
          {"El45", FieldType::Float},
          {"El46", FieldType::Float}},
         {}},
        epsDefinition(),
    };
}

} // namespace

const QList<WeatherTable> &CreationOrder()
{
    // Names the same 16 tables as makeDefinitions. A new table needs an entry in both, or code
    // that walks this order will pass it by.
    static const QList<WeatherTable> order{
        WeatherTable::Elements, WeatherTable::NlRadar, WeatherTable::DlRadar,
        WeatherTable::GbRadar,  WeatherTable::TextSrt, WeatherTable::TextLng,
        WeatherTable::FcstSrt,  WeatherTable::FcstMid, WeatherTable::FcstLng,
        WeatherTable::ObsRo,    WeatherTable::ObsLo,   WeatherTable::ObsRk,
        WeatherTable::Sat,      WeatherTable::Charts,  WeatherTable::Normalen,
        WeatherTable::Eps};
    return order;
}

const db::TableDef &Definition(WeatherTable table)
{
    static const QList<TableDef> definitions = makeDefinitions();
    // The index is not checked, so table must be one of the enumerators that have an entry in the
    // list.
    return definitions[int(table)];
}

const db::TableDef &EpsInfo()
{
    // Kept apart from the indexed list and absent from CreationOrder, so code that walks the order
    // has to handle this table separately.
    static const TableDef definition{
        "EpsInfo.DB",
        {{"id", FieldType::Integer}, {"type", FieldType::Integer}, {"name", FieldType::String, 30}},
        {{"TableEpsInfoIndexPK", {"id", "type"}, true, true}}};
    return definition;
}

const QList<StationElement> &StationElements()
{
    constexpr FieldType S = FieldType::Smallint;
    constexpr FieldType F = FieldType::Float;
    // Adding an entry gives every station table a new column and lets GetStationValue accept it;
    // {45, F} stands for a Float column El45. The El45 and El46 of Normalen are written out in its
    // own definition and do not follow this list.
    static const QList<StationElement> elements{
        {4, S},   {5, S},   {7, F},   {8, F},   {9, S},   {14, F},  {16, S},  {23, S},
        {43, S},  {45, F},  {46, F},  {48, F},  {56, S},  {57, S},  {69, S},  {78, S},
        {128, S}, {129, S}, {130, S}, {131, S}, {132, S}, {133, S}, {134, F}, {135, S},
        {136, S}, {138, F}, {141, F}, {142, F}, {152, S}, {153, S}, {154, S}, {156, F},
        {159, F}, {161, S}, {162, F}, {163, S}, {164, S}, {165, S}, {166, F}};
    return elements;
}

const QStringList &DataFolders()
{
    // Each parent comes before its subfolders, "Radar" before "Radar/NL", so the folders can be
    // created one level at a time in this order.
    static const QStringList folders{"Radar",
                                     "Radar/NL",
                                     "Radar/DL",
                                     "Radar/GB",
                                     "Text",
                                     "Text/Forecast",
                                     "Text/Forecast/Short",
                                     "Text/Forecast/Long",
                                     "Sat",
                                     "Sat/Europe",
                                     "Sat/Holland",
                                     "Charts"};
    return folders;
}

} // namespace WeatherSchema
