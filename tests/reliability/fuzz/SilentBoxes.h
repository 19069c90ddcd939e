#pragma once

#include "client/base/MessageBoxes.h"

// Answers every box with Ok, for the programs that drive the client with no one to answer.
class SilentBoxes : public MessageBoxes
{
public:
    int Show(const QString &, int, const QString &) override { return Ok; }
};
