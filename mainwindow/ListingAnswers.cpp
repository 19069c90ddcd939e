#include "mainwindow/ListingAnswers.h"

#include "platform/files/FileHelpers.h"

#include <algorithm>

namespace {

bool isPattern(const QString &argument)
{
    return argument.contains(u'?') || argument.contains(u'*');
}

// A name that goes to the server as the argument of LIST: one no server takes for an option,
// a path or more than one word.
bool listable(const QString &argument)
{
    return files::isPlainFileName(argument) && !argument.startsWith(u'-') &&
           std::all_of(argument.begin(), argument.end(), [](QChar c) {
               return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                      (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-' ||
                      c == u'?' || c == u'*';
           });
}

bool completed(int code)
{
    return code >= 200 && code < 300;
}

// Replies of a server that takes no argument to LIST, or not this one; a 450 or 550 may be
// said of a single name.
bool argumentRefused(int code)
{
    return code == 500 || code == 501 || code == 502 || code == 504;
}

} // namespace

bool ListingAnswers::EndsMidLine(const QByteArray &data)
{
    return !data.isEmpty() && !data.endsWith('\n');
}

bool ListingAnswers::Asks(const QString &argument) const
{
    if (m_argumentsIgnored || !listable(argument))
        return false;
    return isPattern(argument) ? !m_patternsRefused : !m_namesRefused;
}

ListingAnswers::Name ListingAnswers::OfName(const QString &wanted, const QString &argument,
                                            const Reply &reply)
{
    if (argumentRefused(reply.code)) {
        // A LIST that takes no name takes no pattern either.
        m_patternsRefused = true;
        if (!isPattern(argument))
            m_namesRefused = true;
        return Name::NotShown;
    }
    if (!completed(reply.code) || !reply.data || EndsMidLine(*reply.data) || reply.names.isEmpty())
        return Name::NotShown;
    const bool narrowed =
        std::all_of(reply.names.begin(), reply.names.end(),
                    [&](const QString &n) { return files::wildcardMatch(wanted, n); });
    if (narrowed)
        return Name::Shown;
    m_argumentsIgnored = true;
    return Name::Folder;
}

ListingAnswers::Folder ListingAnswers::OfFolder(const Reply &reply, bool held,
                                                const std::optional<QByteArray> &cutBefore)
{
    if (completed(reply.code) && reply.data) {
        // Cut at the same byte twice: the server ends its listings so.
        if (!EndsMidLine(*reply.data) || (cutBefore && *cutBefore == *reply.data))
            return Folder::Listed;
        return Folder::Broken;
    }
    if (reply.code == 550 && !held)
        return Folder::Absent;
    return Folder::Broken;
}
