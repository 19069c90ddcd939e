#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QListWidget;
class QMenu;
class UniformLineDelegate;
class QTabWidget;
class TInit;

// The fetch thread's log lines for the user: the latest 2000, saved to a text file on request;
// it edits the debug level that decides which lines the thread posts. Made hidden at start-up
// and kept for the whole run.
class TfrmCommLog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxLines = 2000;

    // init holds the program settings whose debug level the window edits; without one the
    // level is neither asked nor saved.
    explicit TfrmCommLog(TInit *init, QWidget *parent = nullptr);

    void AddLine(const QString &text);
    // Where a new debug level goes besides the settings: the running fetch thread.
    void SetDebugLevelSink(std::function<void(int)> sink) { m_levelSink = std::move(sink); }
    // The clock of the proposed file name; the system's local time by default.
    void SetClock(std::function<double()> clock) { m_clock = std::move(clock); }

    QStringList Lines() const;
    QString ProposedFileName() const;
    // Writes the lines to path, one a line; false after the box that says why.
    bool SaveLines(const QString &path);

    void lbDblClick();
    void mnuSaveToFileClick();
    void mnuStayOnTopClick();
    void mnuDebugLevelClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setListRedraw(bool on);

    TInit *m_init;
    QTabWidget *m_pages = nullptr;
    QWidget *tbshtLog = nullptr;
    QListWidget *lbLog = nullptr;
    QMenu *pupMnu = nullptr;
    QAction *mnuSaveToFile = nullptr;
    QAction *mnuStayOnTop = nullptr;
    QAction *mnuDebugLevel = nullptr;
    // Gives every row the size of the widest line.
    UniformLineDelegate *m_lines = nullptr;
    std::function<void(int)> m_levelSink;
    std::function<double()> m_clock;
};

// Made hidden at start-up by main(); nothing when no window was made.
extern TfrmCommLog *frmCommLog;
