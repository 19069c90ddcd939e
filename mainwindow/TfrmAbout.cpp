/*
 * Builds the fixed-size modal box with picture, product name, version and supplier, stacked from
 * top to bottom in one framed panel above the Ok button. The layouts and parents own the widgets,
 * so nothing is kept in members. The version text comes from VersionLine, which needs no box and
 * can be called on its own.
 */
#include "mainwindow/TfrmAbout.h"

#include "core/Standard.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAbout *frmAbout = nullptr;

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Info"));
    setModal(true);

    auto *outer = new QVBoxLayout(this);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedSize(372, 385);
    auto *layout = new QVBoxLayout(panel);

    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    // The picture is read from the program's own folder at run time; when it can't be loaded the
    // label stays empty and the rest of the box still shows.
    const QPixmap splash(QCoreApplication::applicationDirPath() + QStringLiteral("/TARVOLA.bmp"));
    if (!splash.isNull())
        picture->setPixmap(splash.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);

    auto *product = new QLabel(QStringLiteral("Tarvola Pro"), panel);
    product->setObjectName(QStringLiteral("ProductName"));
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    product->setAlignment(Qt::AlignCenter);
    layout->addWidget(product);

    auto *version = new QLabel(VersionLine(), panel);
    version->setObjectName(QStringLiteral("Version"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);

    auto *supplier =
        new QLabel(QStringLiteral("Corvell\nWeerinformatie voor land- en tuinbouw"), panel);
    supplier->setObjectName(QStringLiteral("Supplier"));
    supplier->setAlignment(Qt::AlignCenter);
    // The stretch takes the spare height of the panel and so pushes the supplier's lines to its
    // bottom edge.
    layout->addStretch(1);
    layout->addWidget(supplier);
    outer->addWidget(panel);

    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    // As the default button it also answers the Enter key.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(ok, 0, Qt::AlignHCenter);
}

QString TfrmAbout::VersionLine()
{
    // Both parts are asked for, but only the leading one is shown.
    QString leading, last;
    if (!GetFileVersionString(&leading, &last))
        return QStringLiteral("Versie : ") + QLatin1Char(' ');
    return QStringLiteral("Versie : ") + leading;
}
