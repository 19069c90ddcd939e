#pragma once

#include <cstdint>
#include <span>

// One built-in row of the table Elements. The numbers are 32-bit as the program holds them and
// are widened when stored, so 0.1 is stored as 0.100000001490116; 32766 means "not set".
struct BuiltInElementRow
{
    std::uint16_t Element;
    const char *Name; // UTF-8
    const char *ShortName;
    const char *Unit;
    float MinValue;
    float MaxValue;
    float Margin;
    float Steps;
    bool MinOnAx;
    bool MaxOnAx;
};

// The 62 rows in the order they are written.
std::span<const BuiltInElementRow> BuiltInElementRows();
