// Logs a line and ends the run from inside a modal dialog inside a nested event loop; whatever
// runs after the end marks that the run went on.
#include "client/base/ClientEnvironment.h"
#include "client/base/ClientExit.h"
#include "client/base/ClientSettings.h"
#include "client/base/MessageBoxes.h"
#include "client/base/modMain.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace {

class NoBoxes : public MessageBoxes
{
public:
    int Show(const QString &, int, const QString &) override { return Ok; }
};

void mark(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    ClientEnvironment environment;
    environment.ProgramFolder = folder;
    ClientSettings settings;
    NoBoxes boxes;
    modMain main(environment, settings, boxes);
    ClientExit::LastStep lastStep([&] { mark(folder + "/last-step"); });

    QTimer::singleShot(0, &app, [&] {
        QEventLoop inner;
        QTimer::singleShot(0, &inner, [&] {
            QDialog dialog;
            QTimer::singleShot(0, &dialog, [&] {
                main.LogMsg(QStringLiteral("ending"), modMain::Information);
                ClientExit::End(7);
            });
            dialog.exec();
            mark(folder + "/went-on");
        });
        inner.exec();
        mark(folder + "/went-on");
    });
    app.exec();
    mark(folder + "/went-on");
    return 3;
}
