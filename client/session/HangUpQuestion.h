#pragma once

struct ClientSettings;

// Asks the user whether the telephone connection is to be closed now that the session is
// over. The answer goes into RasAutoDisconnect (an unanswered question leaves it), whether to
// ask again into RasNoCheckDisconnect. The program shows a dialog; a test answers from a script.
class HangUpQuestion
{
public:
    virtual ~HangUpQuestion() = default;
    virtual void Ask(ClientSettings &settings) = 0;
};
