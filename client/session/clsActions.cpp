/*
 * Turns the "*.get" task files of a folder into download actions and runs them in order on a
 * connected session. LoadTasks lists the folder and passes each file to GetFile2Actions, which
 * gathers KEY=value lines in local variables and makes an action through Add at each FILE line.
 * Execute later walks the list and hands each action the session. Wrong values are logged and
 * replaced or skipped, while a file without an owner or FILE lines is also entered in FailedFiles
 * of the shared session state.
 */
#include "client/session/clsActions.h"

#include "client/base/ClientError.h"
#include "client/base/ClientText.h"
#include "client/base/modMain.h"
#include "client/session/SessionState.h"
#include "client/session/clsAction.h"
#include "client/session/modSession.h"
#include "platform/files/FileHelpers.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>

#include <algorithm>

using clienttext::TrimBlanks;

namespace {

// Dates are counted in days from here: 1899-12-31 is 1 and 2024-03-01 is 45352.
const QDate kDayZero(1899, 12, 30);

// Owners whose task files name the local folder in their description.
bool describesItsFolder(const QString &owner)
{
    // The comparison minds case; it works because GetFile2Actions has put the owner in upper case.
    for (const char *prefix : {"CVSAT", "CVRADAR", "CVCHARTS", "CVNLDATA"}) {
        if (owner.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

std::optional<QTime> timeOf(const QString &text)
{
    // A pattern must fit the whole text: "18:30" fails the one with seconds and is taken by the
    // second.
    for (const char *format : {"H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

std::optional<QDate> dateOf(const QString &text)
{
    // A four-digit year fits just one of the two patterns, so "2024-3-1" and "1-3-2024" give the
    // same day.
    for (const char *format : {"yyyy-M-d", "d-M-yyyy"}) {
        const QDate date = QDate::fromString(text, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

} // namespace

clsActions::clsActions(modMain &main, SessionState &session) : m_main(main), m_session(session) {}

clsActions::~clsActions() = default;

void clsActions::Clear()
{
    // m_sequence runs on, so Add does not hand out an earlier key again.
    m_actions.clear();
}

std::shared_ptr<clsAction> clsActions::Add()
{
    auto action = std::make_shared<clsAction>(m_main, m_session);
    // Sequence 0 gives "Action000", 12 gives "Action012" and 1000 gives "Action1000".
    action->setKey(QStringLiteral("Action") +
                   QStringLiteral("%1").arg(m_sequence, 3, 10, QLatin1Char('0')));
    ++m_sequence;
    m_actions.push_back(action);
    return action;
}

void clsActions::Remove(const QString &key)
{
    std::erase_if(m_actions, [&](const auto &action) {
        return action->Key().compare(key, Qt::CaseInsensitive) == 0;
    });
}

void clsActions::Remove(int index)
{
    if (index >= 0 && index < Count())
        m_actions.erase(m_actions.begin() + index);
}

std::shared_ptr<clsAction> clsActions::Item(const QString &key) const
{
    for (const auto &action : m_actions) {
        if (action->Key().compare(key, Qt::CaseInsensitive) == 0)
            return action;
    }
    return nullptr;
}

std::shared_ptr<clsAction> clsActions::Item(int index) const
{
    return index >= 0 && index < Count() ? m_actions[static_cast<size_t>(index)] : nullptr;
}

void clsActions::setTaskDir(const QString &folder)
{
    // LoadTasks puts file names straight behind this, so the closing slash has to be there.
    m_taskDir = files::folderWithSlash(folder);
}

void clsActions::Execute(clsFTP &Ftp)
{
    // A copy: an action may not change the list while it runs.
    const auto actions = m_actions;
    for (const auto &action : actions) {
        // Tested before each action, since the connection may be lost or an abort asked for while
        // the previous one runs.
        if (!SessionConnected(Ftp) || m_session.AbortSession) {
            // A lost connection is entered once, for the first action that did not run; those
            // behind it get no entry. An abort adds none.
            if (!m_session.AbortSession) {
                m_session.FailedFiles << QStringLiteral("20426 ") + action->Owner() +
                                             QStringLiteral(": ") + action->File() +
                                             QStringLiteral(" (") + action->Description() +
                                             QStringLiteral(") De verbinding met de server is "
                                                            "verbroken.");
            }
            return;
        }
        action->Execute(Ftp, action->Key());
    }
}

int clsActions::LoadTasks()
{
    const QStringList names = files::matchingFiles(m_main.LocalPath(m_taskDir), "*.get");
    for (const QString &name : names)
        GetFile2Actions(m_taskDir + name);
    // No task files gives -1 and one gives 0; files that yielded no action count too.
    return static_cast<int>(names.size()) - 1;
}

void clsActions::GetFile2Actions(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    // The first point decides: "a.b.get" has the extension "b.get" and is passed over silently,
    // while "a.GET" is read.
    const qsizetype point = fileName.indexOf(QLatin1Char('.'));
    if (point < 0 || fileName.mid(point + 1).toUpper() != QLatin1String("GET"))
        return;
    QString error;
    const auto lines = ReadTextLines(m_main.LocalPath(path), &error);
    if (!lines) {
        m_main.ReportError(
            QStringLiteral("clsActions!GetFile2Actions(") + path + QLatin1Char(')'),
            ClientError::Raised(ClientError::PathFileAccess,
                                ClientError::DescriptionOf(ClientError::PathFileAccess) +
                                    QStringLiteral(" (") + error + QLatin1Char(')')));
        return;
    }

    // These hold from line to line and are copied at each FILE line: MINDATE, FILE, MINDATE, FILE
    // gives the first action the first date and the second action the second.
    QString owner, location, description, fileType;
    bool unzip = false;
    double minDate = 0, maxDate = 0;
    int files = 0;
    for (const QString &line : *lines) {
        // Cut at the first "=", so a value may hold more of them.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = TrimBlanks(line.left(equals)).toUpper();
        const QString value = TrimBlanks(line.mid(equals + 1)).toUpper();
        if (key == QLatin1String("OWNER")) {
            // The owner names a folder here and on the server: a plain name only.
            if (!value.isEmpty() && !files::isPlainFileName(value)) {
                m_main.LogMsg(QStringLiteral("Get file: ") + path +
                                  QStringLiteral(" has invalid owner (") + value +
                                  QStringLiteral("); line skipped"),
                              modMain::Error);
                // The owner of an earlier OWNER line, if there was one, stays in force.
                continue;
            }
            owner = value;
            // The owner also chooses the local folder, so a new OWNER line undoes what an earlier
            // DESCRIPTION chose.
            fileType = value;
        } else if (key == QLatin1String("LOCATION")) {
            location = value;
        } else if (key == QLatin1String("DESCRIPTION")) {
            description = value;
            // This tests the owner read so far, so DESCRIPTION must follow OWNER to choose the
            // folder. A value that is no plain name leaves the earlier choice standing.
            if (describesItsFolder(owner)) {
                if (value.isEmpty() || files::isPlainFileName(value)) {
                    fileType = value;
                } else {
                    m_main.LogMsg(QStringLiteral("Get file: ") + path +
                                      QStringLiteral(" has invalid folder name at ") + key +
                                      QStringLiteral(" (") + value + QStringLiteral("); ignored"),
                                  modMain::Error);
                }
            }
        } else if (key == QLatin1String("UNZIP")) {
            unzip = ParseBoolean(path, key, value);
        } else if (key == QLatin1String("MINDATE")) {
            minDate = ParseDate(path, key, value);
        } else if (key == QLatin1String("MAXDATE")) {
            maxDate = ParseDate(path, key, value);
        } else if (key == QLatin1String("FILE")) {
            // Reading ends here, and the owner, still empty, gets the file set aside below.
            if (owner.isEmpty())
                break;
            ++files;
            const auto action = Add();
            action->setCommand(0);
            action->setFile(value);
            action->setLocation(location);
            action->setMaxDate(maxDate);
            action->setMinDate(minDate);
            action->setOwner(owner);
            action->setFileTypePath(fileType);
            action->setDescription(description);
            action->setUnzip(unzip);
            // All actions from one task file carry the same path.
            action->setSourceFile(path);
        }
    }

    // The owner is tested first: a missing one stops the loop at the first FILE line, so the file
    // count would give the wrong reason.
    if (owner.isEmpty())
        SetAside(path, " has no owner, file saved as ", " heeft geen eigenaar");
    else if (files == 0)
        SetAside(path, " has no files, file saved as ", " heeft geen bestanden");
}

void clsActions::SetAside(const QString &path, const char *reason, const char *entry)
{
    // The name it was saved under completes the log line; FailedFiles gets the original path.
    const QString saved = m_main.LogIncomingHeader(path);
    m_main.LogMsg(QStringLiteral("Get file: ") + path + QLatin1String(reason) + saved,
                  modMain::Error);
    m_session.FailedFiles << QStringLiteral("Getfile ") + path + QLatin1String(entry);
}

bool clsActions::ParseBoolean(const QString &path, const QString &key, const QString &value)
{
    if (value.isEmpty())
        return false;
    if (const auto flag = clienttext::FlagText(value))
        return *flag;
    m_main.LogMsg(QStringLiteral("Get file: ") + path +
                      QStringLiteral(" has invalid boolean type at ") + key + QStringLiteral(" (") +
                      value + QStringLiteral("); set to False"),
                  modMain::Error);
    return false;
}

double clsActions::ParseDate(const QString &path, const QString &key, const QString &value)
{
    // 0 also means no bound, so an empty or unreadable date lifts the limit.
    if (value.isEmpty())
        return 0;
    const auto invalid = [&](const QString &setTo) {
        m_main.LogMsg(QStringLiteral("Get file: ") + path +
                          QStringLiteral(" has invalid date type at ") + key +
                          QStringLiteral(" (") + value + QStringLiteral("); set to ") + setTo,
                      modMain::Error);
    };
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        const auto date = dateOf(value);
        if (!date) {
            invalid(QStringLiteral("0"));
            return 0;
        }
        return static_cast<double>(kDayZero.daysTo(*date));
    }
    const QString datePart = value.left(blank);
    const QStringList pieces = datePart.split(QLatin1Char('-'));
    bool ok[3] = {false, false, false};
    // Before a time the date must be year, month, day: "1-3-2024 10:00" asks for day 2024 of a
    // month, which is invalid and gives 0.
    const QDate date = pieces.size() == 3 ? QDate(pieces[0].toInt(&ok[0]), pieces[1].toInt(&ok[1]),
                                                  pieces[2].toInt(&ok[2]))
                                          : QDate();
    if (!date.isValid() || !std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; })) {
        invalid(QStringLiteral("0"));
        return 0;
    }
    const double day = static_cast<double>(kDayZero.daysTo(date));
    const auto time = timeOf(TrimBlanks(value.mid(blank + 1)));
    if (!time) {
        // A wrong time costs only the time; the day is kept and logged as the value set.
        invalid(datePart);
        return day;
    }
    // "2024-03-01 18:00" gives 45352 + 64800 / 86400 = 45352.75.
    return day + QTime(0, 0).secsTo(*time) / 86400.0;
}
