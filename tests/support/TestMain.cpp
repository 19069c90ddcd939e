// One application object per test binary; every run gets its own XDG folders so that no test
// touches the real user's settings, registry or data, and leaves what it wrote where the canary
// check after the run searches it.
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

#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    testsupport::ArtifactKeeper::start(argv[0]);
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = home.path() + QLatin1Char('/') + QLatin1String(name);
        ::setenv(name, folder.toLocal8Bit().constData(), 1);
    }
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
    ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
    ::setenv("TARVOLA_REGISTRY", (home.path() + "/registry.ini").toLocal8Bit().constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}
