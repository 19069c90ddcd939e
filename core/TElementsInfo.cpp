/*
 * Joins a fixed table of weather elements with the texts and limits held in the database table
 * Elements, and answers lookups from the result. The constructor walks the fixed table once, asks
 * for one row per element and fills the entries in slot order; nothing here changes them
 * afterwards. The lookups share find(), a search by element number. Captions also ask the program
 * settings for a unit at the moment of the call, so changed display units show without a new
 * catalogue.
 */
#include "core/TElementsInfo.h"

#include "core/ProgramSettings.h"
#include "core/TNimbarDbModule.h"
#include "platform/db/Query.h"
#include "platform/text/Cp1252.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>

TElementsInfo *ElementsInfo = nullptr;

Q_LOGGING_CATEGORY(lcElementsInfo, "tarvola.elements")

namespace {

// These are values of ElementInfo::ValueKind. DataFieldType() turns 3 into a Smallint field and 4
// into a Float one, so kInteger is the small integer kind and not kind 2.
constexpr std::int32_t kInteger = 3;
constexpr std::int32_t kReal = 4;

// The field order is that of the initialisers below: {14, kReal, 6, 0, 0, 1, 0} is element 14, a
// float over 6 hours, with only unitFixed set.
struct BuiltIn
{
    std::int32_t element;
    std::int32_t kind;
    std::int32_t periodHours;
    bool flagA;
    bool flagB;
    bool unitFixed;
    bool flagD;
};

// The built-in part of the catalogue, in slot order.
constexpr BuiltIn kBuiltIn[TElementsInfo::kCount] = {
    {2, kReal, 1, 0, 0, 1, 0},      {4, kInteger, 1, 1, 0, 0, 0},   {5, kInteger, 1, 1, 1, 1, 0},
    {7, kReal, 1, 0, 0, 1, 1},      {8, kReal, 1, 0, 0, 1, 1},      {9, kInteger, 1, 0, 0, 1, 0},
    {11, kReal, 1, 0, 0, 1, 0},     {14, kReal, 6, 0, 0, 1, 0},     {16, kInteger, 1, 1, 1, 1, 0},
    {23, kInteger, 1, 0, 0, 1, 0},  {43, kInteger, 1, 0, 0, 1, 0},  {45, kReal, 6, 0, 0, 1, 1},
    {46, kReal, 6, 0, 0, 1, 1},     {48, kReal, 1, 0, 0, 1, 1},     {56, kInteger, 6, 1, 0, 1, 0},
    {57, kInteger, 1, 0, 0, 1, 0},  {66, kReal, 1, 0, 0, 1, 1},     {69, kInteger, 1, 1, 0, 0, 0},
    {70, kReal, 1, 1, 0, 1, 0},     {75, kInteger, 1, 1, 0, 0, 0},  {78, kInteger, 1, 1, 0, 0, 0},
    {128, kInteger, 1, 0, 0, 1, 0}, {129, kInteger, 1, 0, 0, 1, 0}, {130, kInteger, 1, 0, 0, 1, 0},
    {131, kInteger, 1, 0, 0, 1, 0}, {132, kInteger, 1, 0, 0, 1, 0}, {133, kInteger, 1, 0, 0, 1, 0},
    {134, kReal, 6, 0, 0, 1, 1},    {135, kInteger, 1, 0, 0, 1, 0}, {136, kInteger, 6, 0, 0, 1, 0},
    {137, kReal, 1, 1, 0, 1, 0},    {138, kReal, 3, 0, 0, 1, 0},    {139, kInteger, 1, 0, 0, 1, 0},
    {140, kInteger, 1, 0, 0, 1, 0}, {141, kReal, 6, 1, 0, 1, 0},    {142, kReal, 1, 0, 0, 1, 1},
    {143, kReal, 1, 0, 0, 1, 1},    {145, kReal, 1, 1, 0, 1, 0},    {146, kInteger, 1, 1, 1, 1, 0},
    {147, kInteger, 1, 1, 0, 0, 0}, {148, kInteger, 1, 0, 0, 1, 0}, {150, kInteger, 1, 1, 1, 1, 0},
    {151, kInteger, 1, 0, 0, 1, 0}, {152, kInteger, 1, 0, 0, 1, 0}, {153, kInteger, 6, 0, 0, 1, 0},
    {155, kReal, 1, 1, 0, 1, 0},    {156, kReal, 1, 0, 0, 1, 0},    {157, kReal, 1, 0, 0, 1, 1},
    {158, kInteger, 1, 0, 0, 1, 0}, {159, kReal, 1, 1, 0, 1, 0},    {161, kInteger, 1, 1, 0, 1, 0},
    {162, kReal, 1, 0, 0, 1, 0},    {163, kInteger, 1, 1, 0, 0, 0}, {164, kInteger, 1, 1, 1, 1, 0},
    {165, kInteger, 1, 1, 0, 0, 0}, {166, kReal, 6, 0, 0, 1, 0},
};

// At most size - 1 bytes and the terminator.
template <std::size_t N> void setText(char (&field)[N], const QString &text)
{
    // The cut comes after encoding because the limit counts bytes. Windows-1252 has one byte per
    // character, so no character is split; a 15-byte Unit keeps 14.
    const QByteArray bytes = cp1252::encode(text).left(qsizetype(N) - 1);
    // Clearing the whole field supplies the terminator and leaves nothing of a longer earlier text
    // behind.
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), std::size_t(bytes.size()));
}

template <std::size_t N> QString textOf(const char (&field)[N])
{
    // The search stops at N, so a field filled to its last byte without a terminator is still read
    // within its bounds.
    const void *end = std::memchr(field, 0, N);
    return cp1252::decode(field, end ? static_cast<const char *>(end) - field : qsizetype(N));
}

} // namespace

std::optional<db::FieldType> DataFieldType(const ElementInfo &info)
{
    switch (info.ValueKind) {
    case 1:
        return db::FieldType::DateTime;
    case 2:
        return db::FieldType::Integer;
    case 3:
        return db::FieldType::Smallint;
    case 4:
        return db::FieldType::Float;
    case 5:
        return db::FieldType::String;
    default:
        return std::nullopt;
    }
}

QString ElementInfo::NameText() const
{
    return textOf(Name);
}

QString ElementInfo::ShortNameText() const
{
    return textOf(ShortName);
}

QString ElementInfo::UnitText() const
{
    return textOf(Unit);
}

TElementsInfo::TElementsInfo(TNimbarDbModule &module, const ProgramSettings &display)
    : m_display(display)
{
    // One query serves all the rows and goes back to the module after the loop.
    std::unique_ptr<db::Query> query = module.CreateQuery();
    bool warned = false;
    for (int slot = 0; slot < kCount; ++slot) {
        const BuiltIn &builtIn = kBuiltIn[slot];
        ElementInfo &info = m_entries[slot];
        info.Element = builtIn.element;
        info.ValueKind = builtIn.kind;
        info.PeriodHours = builtIn.periodHours;
        info.FlagA = builtIn.flagA;
        info.FlagB = builtIn.flagB;
        info.UnitFixed = builtIn.unitFixed;
        info.FlagD = builtIn.flagD;

        // Without its row an element keeps empty texts, zeros and false flags.
        WeatherQueries::ElementRow row;
        // Only the first failure is logged and the loop goes on, so an unreadable table gives one
        // message rather than 56. As row is made anew in each pass, a failed read cannot hand on
        // the texts of the element before.
        if (!module.GetElementRow(query.get(), builtIn.element, row) && !warned) {
            qCWarning(lcElementsInfo) << "cannot read the table Elements:" << query->lastError();
            warned = true;
        }
        setText(info.Name, row.Name);
        setText(info.ShortName, row.ShortName);
        setText(info.Unit, row.Unit);
        info.MinValue = row.MinValue;
        info.MaxValue = row.MaxValue;
        info.Margin = row.Margin;
        info.Steps = row.Steps;
        info.MinOnAx = row.MinOnAx;
        info.MaxOnAx = row.MaxOnAx;
    }
    module.FreeQuery(std::move(query));
}

// The pointer leads into m_entries and is valid only as long as the catalogue itself; it is null
// for an unknown number.
const ElementInfo *TElementsInfo::find(int element) const
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [element](const ElementInfo &e) { return e.Element == element; });
    return found == m_entries.end() ? nullptr : &*found;
}

bool TElementsInfo::GetElement(int element, ElementInfo &info) const
{
    const ElementInfo *found = find(element);
    if (!found)
        return false;
    info = *found;
    return true;
}

QString TElementsInfo::GetCaption(int element, bool withUnit) const
{
    const ElementInfo *found = find(element);
    if (!found)
        return QString();
    const QString name = found->NameText();
    const QString tableUnit = found->UnitText();
    // An empty unit in the table also switches off the display units below: element 69 without its
    // row gets no wind speed unit.
    if (!withUnit || tableUnit.isEmpty())
        return name;
    QString unit = tableUnit;
    // The built-in entries without UnitFixed are 4, 69, 75, 78, 147, 163 and 165, the same numbers
    // as the cases here. A new one needs its own case, or its caption loses the unit.
    if (!found->UnitFixed) {
        switch (element) {
        case 69:
        case 75:
        case 163:
            unit = m_display.WindSpeedUnitText();
            break;
        case 78:
        case 147:
        case 165:
            unit = m_display.GustUnitText();
            break;
        case 4:
            unit = m_display.CloudUnitText(false);
            break;
        default:
            unit.clear();
            break;
        }
    }
    // A name "Wind" with the unit "m/s" gives "Wind (m/s)"; an empty unit text gives the bare
    // name, without empty parentheses.
    return unit.isEmpty() ? name : name + QStringLiteral(" (") + unit + QLatin1Char(')');
}

int TElementsInfo::GetPeriodHours(int element) const
{
    const ElementInfo *found = find(element);
    return found ? found->PeriodHours : 1;
}
