#pragma once

#include <QString>

struct RasState;

// The last failure of the dial-up classes, as number and text.
class clsRasError
{
public:
    explicit clsRasError(RasState &state) : m_state(state) {}

    // A number other than 0 becomes the last error first; the text of the last error, empty
    // when the system has none.
    QString fcnRASErrorString(qint32 errorNumber = 0);
    qint32 ErrorNumber() const;
    QString Description() const;
    void Clear();

private:
    RasState &m_state;
};
