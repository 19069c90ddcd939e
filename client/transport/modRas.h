#pragma once

#include <QString>

class RasDialWindow;
class clsRas;

// The session's side of a dial: the progress handler, the texts of dial errors and the hang-up
// of the session's connection.
class modRas
{
public:
    explicit modRas(clsRas &engine) : m_engine(engine) {}

    // The status text of a dial state; the entry's name goes into the text of dialling.
    static QString DialStateText(qint32 state, const QString &entryName);

    // Shows a dial's progress in the window, logs its end, and on a dial error (unless the
    // session is being aborted) hangs up and tells the user, the step timer held meanwhile.
    void ShowRasDialState(RasDialWindow &window, qint32 state, qint32 error);
    // The user's text for a dial error; empty when the system has none.
    QString GetRasErrorText(qint32 error) const;
    // Hangs up the session's connection, if any; true unless the hang-up failed.
    bool HangUpRasConnection();

private:
    clsRas &m_engine;
};
