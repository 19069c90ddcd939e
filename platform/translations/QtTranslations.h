#pragma once

class QCoreApplication;
class QTranslator;

// Qt's own texts (the buttons and captions of its standard dialogs) in Dutch, from the Qt
// translations installed on the machine; the translator belongs to the application. Without
// the translation files Qt keeps its English and the result is null.
QTranslator *InstallQtTranslations(QCoreApplication &app);
