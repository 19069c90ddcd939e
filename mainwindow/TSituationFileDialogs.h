#pragma once

#include "mainwindow/TSituationDialogs.h"

// The program's file choosers: the shared folder chooser and Qt's save dialog.
class TSituationFileDialogs : public TSituationDialogs
{
public:
    bool ChooseFolder(QWidget *owner, const QString &prompt, const QString &startFolder,
                      QString *path) override;
    bool ChooseSaveName(QWidget *owner, const QString &title, const QString &filter,
                        const QString &startFolder, QString *path) override;
};
