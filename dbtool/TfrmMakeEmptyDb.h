#pragma once

#include <QWidget>

#include <memory>

class QPushButton;
class TNbDbShareMod;
class TNimbarDbModule;
class TSysInfo;

// The database tool's one window: its button asks for a folder and makes an empty weather
// database there. Each run makes at most one database.
class TfrmMakeEmptyDb : public QWidget
{
    Q_OBJECT

public:
    // programFolder holds "Normalen.dat"; by default the folder of the program file.
    explicit TfrmMakeEmptyDb(const QString &programFolder = QString(), QWidget *parent = nullptr);
    ~TfrmMakeEmptyDb() override;

    QPushButton *btnSelectDir;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    void btnSelectDirClick();

    QString m_programFolder;
    QString m_currentFolder;
    std::unique_ptr<TSysInfo> m_sysInfo;
    std::unique_ptr<TNimbarDbModule> m_module;
    std::unique_ptr<TNbDbShareMod> m_share;
};
