/*
 * Starts the database tool: sets up the Qt application, its translations and the message box error
 * sink, then runs its one window.
 */
#include "core/widgets/StandardWidgets.h"
#include "dbtool/TfrmMakeEmptyDb.h"
#include "platform/translations/QtTranslations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("FixTRVdb"));
    InstallQtTranslations(app);
    InstallMessageBoxErrorSink();
    TfrmMakeEmptyDb window;
    window.show();
    return app.exec();
}
