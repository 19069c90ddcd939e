#pragma once

#include "client/transport/clsSMTP.h"

#include "tests/client/base/BaseTestSupport.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// One clsSMTP set up as the log viewer sets it up, with everything it reported.
class SmtpHarness
{
public:
    basetest::ScriptedBoxes boxes;
    clsSMTP smtp{boxes};
    QStringList states;
    QStringList debug;
    std::vector<FtpErrorInfo> errors;
    int mailSent = 0;

    SmtpHarness();

    // Server 127.0.0.1 on port, sender and one To recipient; false when an address is refused.
    bool address(int port, const QString &from = QStringLiteral("jan@boer.nl"),
                 const QString &to = QStringLiteral("service@desk.nl"));

    // Everything the client reported, for failure output.
    std::string transcript() const;
};
