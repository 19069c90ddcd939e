#pragma once

#include <QDialog>

// The about box: product, version and the supplier's lines.
class TfrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    // "Versie : " and the leading part of the program's version; a blank when it is unknown.
    static QString VersionLine();
};

// Made once at start-up and reused.
extern TfrmAbout *frmAbout;
