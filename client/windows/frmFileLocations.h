#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class modMain;

// "Bestandslocaties": the owners of the owner table and the local folders their files go to,
// one row each, as the table stood when the dialog opened.
class frmFileLocations : public QDialog
{
    Q_OBJECT

public:
    explicit frmFileLocations(modMain &main, QWidget *owner = nullptr);

    // Holds the headings and the rows.
    QScrollArea *rowsArea;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *LblName;     // element 0 of its family
    QLabel *LblLocation; // element 0 of its family
    QWidget *picBottom;
    QPushButton *cmdClose;
    QFrame *Line1;
    QFrame *Line2;

    // Fills the rows and shows the dialog modally; with no owner at all only a message.
    int Run();
    // False when there is no row to show (the message has been shown then).
    bool Form_Load();

private:
    modMain &m_main;
};
