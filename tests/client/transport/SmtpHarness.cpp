/*
 * Collects what one clsSMTP reports, so that a test can check it and print it on failure. The
 * constructor connects the signals to the lists, address then sets the server and the addresses,
 * and transcript turns the lists into text.
 */
#include "tests/client/transport/SmtpHarness.h"

SmtpHarness::SmtpHarness()
{
    QObject::connect(&smtp, &clsSMTP::StateChanged, &smtp,
                     [this](const QString &text) { states << text; });
    QObject::connect(&smtp, &clsSMTP::DebugMessage, &smtp,
                     [this](const QString &text) { debug << text; });
    QObject::connect(&smtp, &clsSMTP::Error, &smtp,
                     [this](const FtpErrorInfo &e) { errors.push_back(e); });
    QObject::connect(&smtp, &clsSMTP::MailSent, &smtp, [this] { ++mailSent; });
}

bool SmtpHarness::address(int port, const QString &from, const QString &to)
{
    smtp.setRemoteServer(QStringLiteral("127.0.0.1"));
    smtp.setRemotePort(port);
    // A refused sender ends it here: the recipient is then not added at all.
    return smtp.From(from, QString()) && smtp.RecipientAdd(to, QString(), 0);
}

std::string SmtpHarness::transcript() const
{
    QString out;
    for (const QString &s : states)
        out += QStringLiteral("state: ") + s + QLatin1Char('\n');
    // The three texts go in with one arg call, so a "%3" inside a description is not replaced by
    // the source.
    for (const FtpErrorInfo &e : errors)
        out += QStringLiteral("error %1 %2 (%3, %4)\n")
                   .arg(e.number)
                   .arg(e.description, e.source, e.procedure);
    for (const QString &d : debug)
        out += QStringLiteral("| ") + d.left(300) + QLatin1Char('\n');
    return out.toStdString();
}
