#pragma once

#include <QString>

class QApplication;

// TRV's run from its entry to the end of its message loop: the folder layout, the single
// instance, the account prepared when the registry names no data root, the splash window, the
// frame with its forms and the message loop.
class TrvStartUp
{
public:
    static const QString kAccountFailedText;

    // programFolder: where trv and its installation files stand (trv's own folder by default).
    explicit TrvStartUp(const QString &programFolder = QString());

    // 0 in every case, as the program's entry returns.
    int Run(QApplication &app);

private:
    QString m_programFolder;
};
