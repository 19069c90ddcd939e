/*
 * Creates the Qt application first, because the translations and the start-up object need it, then
 * runs the program.
 */
#include "mainwindow/TrvStartUp.h"
#include "platform/translations/QtTranslations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvola"));
    InstallQtTranslations(app);
    QApplication::setQuitOnLastWindowClosed(true);
    return TrvStartUp().Run(app);
}
