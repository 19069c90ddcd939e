#pragma once

#include "tests/support/TestSupport.h"

#include <ctime>

// The time zone of this process for the life of the object.
class ScopedZone
{
public:
    explicit ScopedZone(const char *zone) : m_env("TZ", QString::fromLatin1(zone)) { tzset(); }

private:
    struct Reset
    {
        ~Reset() { tzset(); }
    } m_reset;
    testsupport::ScopedEnv m_env;
};
