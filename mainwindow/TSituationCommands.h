#pragma once

#include <functional>
#include <memory>

class TSituationDialogs;
class TfrmMain;

// The situation commands of the main window ("&Openen...", "Op&slaan als...") and the move of
// the current-data folder ("&Map aktuele bestanden..."): the dialogs, questions and boxes, over
// the file work of Situations.h.
class TSituationCommands
{
public:
    explicit TSituationCommands(TfrmMain &main);
    ~TSituationCommands();

    void SetDialogs(std::unique_ptr<TSituationDialogs> dialogs);
    // What waits while child windows are still drawing; WaitSeconds unless set.
    void SetWait(std::function<void(int seconds)> wait);

    void Open();
    void SaveAs();
    void MoveCurrentData();

private:
    TfrmMain &m_main;
    std::unique_ptr<TSituationDialogs> m_dialogs;
    std::function<void(int)> m_wait;
    bool m_busy = false;
};
