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

#include <cstdlib>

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
    testing::UnitTest::GetInstance()->listeners().Append(fresh);
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application app(argc, argv);
    testsupport::ArtifactKeeper::markUnfinished();
    const int status = RUN_ALL_TESTS();
    if (status == 0)
        testsupport::ArtifactKeeper::markPassed();
    return status;
}
