#pragma once

#include "platform/db/FieldDef.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class ProgramSettings;
class TNimbarDbModule;

// The catalogue entry of one element, 152 bytes as callers copy it whole. Texts are
// zero-terminated Windows-1252; 32766 in a number means "not set".
struct ElementInfo
{
    std::int32_t Element = 0;
    // The presentations show the element through a calculated field "cEl" + number.
    bool FlagA = false;
    char Name[50] = {};
    char ShortName[50] = {};
    char Unit[15] = {};
    // The field type of the element's column: 1 date-time, 2 integer, 3 small integer,
    // 4 float, 5 text.
    std::int32_t ValueKind = 0;
    float MinValue = 0;
    float MaxValue = 0;
    float Margin = 0;
    float Steps = 0;
    bool MinOnAx = false;
    bool MaxOnAx = false;
    // The calculated field is a text rather than a number.
    bool FlagB = false;
    std::int32_t PeriodHours = 0;
    // The unit is Unit; otherwise it follows the user's display units.
    bool UnitFixed = false;
    bool FlagD = false;

    QString NameText() const;
    QString ShortNameText() const;
    QString UnitText() const;
};
static_assert(sizeof(ElementInfo) == 152);

// The type of the data field "El" + number that a presentation makes for the element's column,
// by its value kind; none for another kind, which gets no data field.
std::optional<db::FieldType> DataFieldType(const ElementInfo &info);
static_assert(offsetof(ElementInfo, ValueKind) == 120 && offsetof(ElementInfo, FlagB) == 142 &&
              offsetof(ElementInfo, PeriodHours) == 144 && offsetof(ElementInfo, FlagD) == 149);

// The catalogue of the 56 elements that the presentations know: the built-in part completed
// with each element's row of the table Elements, read once when the catalogue is made.
class TElementsInfo
{
public:
    static constexpr int kCount = 56;

    // display is the current program settings, whose units the captions follow.
    TElementsInfo(TNimbarDbModule &module, const ProgramSettings &display);
    TElementsInfo(const TElementsInfo &) = delete;
    TElementsInfo &operator=(const TElementsInfo &) = delete;

    // The first entry of the number, copied whole; false (info untouched) for an unknown one.
    bool GetElement(int element, ElementInfo &info) const;
    // The name, with the unit in parentheses when asked and there is one; empty for an
    // unknown element.
    QString GetCaption(int element, bool withUnit) const;
    // The hours one value covers; 1 for an unknown element.
    int GetPeriodHours(int element) const;

private:
    const ElementInfo *find(int element) const;

    const ProgramSettings &m_display;
    std::array<ElementInfo, kCount> m_entries{};
};

// Made by the main window after the database modules.
extern TElementsInfo *ElementsInfo;
