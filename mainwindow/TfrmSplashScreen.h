#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// The borderless start-up picture, centred on the screen, "TARVOLA.bmp" stretched over it.
class TfrmSplashScreen : public QWidget
{
    Q_OBJECT

public:
    static const QString kFileName;

    // The picture from the program folder; Loaded() is false when it is missing or unreadable.
    explicit TfrmSplashScreen(const QString &programFolder, QWidget *parent = nullptr);

    bool Loaded() const { return !m_picture.isNull(); }
    const QString &PicturePath() const { return m_path; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_path;
    QPixmap m_picture;
};
