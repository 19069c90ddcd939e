#pragma once

#include <QString>

class QWidget;

// The file choosers of the situation commands, behind an interface that tests script.
class TSituationDialogs
{
public:
    virtual ~TSituationDialogs() = default;

    // The folder chooser with its prompt, opening on startFolder; true with the chosen folder.
    virtual bool ChooseFolder(QWidget *owner, const QString &prompt, const QString &startFolder,
                              QString *path) = 0;
    // The save dialog; filter is "description|patterns". True with the chosen name.
    virtual bool ChooseSaveName(QWidget *owner, const QString &title, const QString &filter,
                                const QString &startFolder, QString *path) = 0;
};
