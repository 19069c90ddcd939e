/*
 * Loads the start-up picture while the window is constructed and paints it scaled to the whole
 * window. Callers test Loaded() before showing it.
 */
#include "mainwindow/TfrmSplashScreen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

const QString TfrmSplashScreen::kFileName = QStringLiteral("TARVOLA.bmp");

// The file name is appended directly, so programFolder must end with a slash; TrvStartUp takes
// care of that.
TfrmSplashScreen::TfrmSplashScreen(const QString &programFolder, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_path(programFolder + kFileName), m_picture(m_path)
{
    setObjectName(QStringLiteral("frmSplashScreen"));
    setFixedSize(398, 391);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TfrmSplashScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_picture);
}
