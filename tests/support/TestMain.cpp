// One application object per test binary; every case gets its own XDG folders and registry, so
// that no test touches the real user's settings, registry or data, none sees what an earlier case
// of its process saved, and what it wrote stays where the canary check after the run searches it.
#include "tests/support/ArtifactKeeper.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#ifdef TARVOLA_TEST_GUI
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A new home for each case: CTest runs several cases of a suite in one process.
class FreshHome : public testing::EmptyTestEventListener
{
public:
    explicit FreshHome(const QString &root) : m_root(root) {}

    bool make()
    {
        const QString home = m_root + QStringLiteral("/case-") + QString::number(++m_cases);
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString folder = home + QLatin1Char('/') + QLatin1String(name);
            ::setenv(name, folder.toLocal8Bit().constData(), 1);
        }
        const QString runtime = home + QStringLiteral("/runtime");
        if (!QDir().mkpath(runtime))
            return false;
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
        ::setenv("TARVOLA_REGISTRY", (home + "/registry.ini").toLocal8Bit().constData(), 1);
        return true;
    }

private:
    void OnTestStart(const testing::TestInfo &) override
    {
        // The first case keeps the home made before the application.
        if (m_started++ > 0 && !make())
            ADD_FAILURE() << "cannot make a home folder in " << m_root.toStdString();
    }

    QString m_root;
    int m_cases = 0;
    int m_started = 0;
};

// Appends the reason of each skipped case, one line each, to the file named: the run counts them
// by reason at its end, over all its processes.
class SkipLog : public testing::EmptyTestEventListener
{
public:
    explicit SkipLog(const char *path) : m_path(path) {}

private:
    void OnTestEnd(const testing::TestInfo &info) override
    {
        const testing::TestResult &result = *info.result();
        if (!result.Skipped())
            return;
        std::string reason;
        for (int i = 0; i < result.total_part_count() && reason.empty(); ++i) {
            if (result.GetTestPartResult(i).skipped())
                reason = result.GetTestPartResult(i).message();
        }
        reason = reason.substr(0, reason.find('\n'));
        for (char &c : reason) {
            if (c == '\t' || c == '\r')
                c = ' ';
        }
        while (!reason.empty() && reason.back() == ' ')
            reason.pop_back();
        if (reason.empty())
            reason = "no reason given";
        reason += '\n';
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        // One write for the line, as other processes append to the file at the same time.
        if (::write(fd, reason.data(), reason.size()) < 0)
            std::perror(m_path.c_str());
        ::close(fd);
    }

    std::string m_path;
};

// GoogleTest's filter patterns: '*' stands for any text, '?' for any one character.
bool matches(const char *pattern, const char *name)
{
    switch (*pattern) {
    case '\0':
        return *name == '\0';
    case '?':
        return *name != '\0' && matches(pattern + 1, name + 1);
    case '*':
        return matches(pattern + 1, name) || (*name != '\0' && matches(pattern, name + 1));
    default:
        return *pattern == *name && matches(pattern + 1, name + 1);
    }
}

// The patterns of the filter (before its '-') that select no case: GoogleTest passes a run that
// leaves them out, so a renamed suite or case would drop out of it unseen.
std::vector<std::string> patternsThatSelectNothing(const testing::UnitTest &unit,
                                                   const std::string &filter)
{
    std::vector<std::string> unmatched;
    const std::string positive = filter.substr(0, filter.find('-'));
    for (std::size_t start = 0; start <= positive.size();) {
        const std::size_t end = std::min(positive.find(':', start), positive.size());
        const std::string pattern = positive.substr(start, end - start);
        start = end + 1;
        bool found = false;
        for (int i = 0; i < unit.total_test_suite_count() && !found; ++i) {
            const testing::TestSuite &suite = *unit.GetTestSuite(i);
            for (int j = 0; j < suite.total_test_count() && !found; ++j) {
                const testing::TestInfo &info = *suite.GetTestInfo(j);
                found = info.should_run() &&
                        matches(pattern.c_str(),
                                (std::string(info.test_suite_name()) + '.' + info.name()).c_str());
            }
        }
        if (!pattern.empty() && !found)
            unmatched.push_back(pattern);
    }
    return unmatched;
}

// Says why not on the standard error when the run left out a case that it was asked for.
bool ranWhatWasAsked(const testing::UnitTest &unit, int argc, char **argv)
{
    const std::string filter = GTEST_FLAG_GET(filter);
    if (unit.test_to_run_count() == 0) {
        // A flag of GoogleTest's own that it does not know runs nothing either.
        for (int i = 1; i < argc; ++i) {
            if (std::strncmp(argv[i], "--gtest_", 8) == 0) {
                std::fprintf(stderr, "no case ran: unknown option %s\n", argv[i]);
                return false;
            }
        }
        std::fprintf(stderr, "no case matches --gtest_filter=%s\n", filter.c_str());
        return false;
    }
    const std::vector<std::string> unmatched = patternsThatSelectNothing(unit, filter);
    for (const std::string &pattern : unmatched)
        std::fprintf(stderr, "no case matches %s of --gtest_filter=%s\n", pattern.c_str(),
                     filter.c_str());
    return unmatched.empty();
}

// GoogleTest shows its help instead of running any case for these.
bool asksForHelp(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char *help : {"--help", "-h", "-?", "/?", "--gtest_help"}) {
            if (std::strcmp(argv[i], help) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    testsupport::ArtifactKeeper::start(argv[0]);
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    auto *fresh = new FreshHome(home.path());
    if (!fresh->make())
        return 2;
    testing::UnitTest &unit = *testing::UnitTest::GetInstance();
    unit.listeners().Append(fresh);
    if (const char *log = std::getenv("TARVOLA_SKIPPED_CASES"))
        unit.listeners().Append(new SkipLog(log));
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application app(argc, argv);
    const bool help = asksForHelp(argc, argv);
    testsupport::ArtifactKeeper::markUnfinished();
    const int status = RUN_ALL_TESTS();
    if (status == 0 && !help && !GTEST_FLAG_GET(list_tests) && !ranWhatWasAsked(unit, argc, argv))
        return 1;
    if (status == 0)
        testsupport::ArtifactKeeper::markPassed();
    return status;
}
