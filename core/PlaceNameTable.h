#pragma once

#include <QString>

#include <cstdint>

// The names of a map's places in table order, as the place chooser lists them.
class PlaceNameTable
{
public:
    virtual ~PlaceNameTable() = default;

    // True with the place's name (trailing blanks removed) when the table is loaded and the
    // index lies within it.
    virtual bool GetName(std::int32_t index, QString &name) const = 0;
};
