#pragma once

#include <QString>

#include <memory>
#include <vector>

class clsAction;
class clsFTP;
class modMain;
struct SessionState;

// The download actions of one session in insertion order, each under a key of its own; reads
// the task files that the main program leaves in the task folder.
class clsActions
{
public:
    clsActions(modMain &main, SessionState &session);
    ~clsActions();
    clsActions(const clsActions &) = delete;
    clsActions &operator=(const clsActions &) = delete;

    void Clear();
    // A new action under the key "Action" + a sequence number of at least three digits.
    std::shared_ptr<clsAction> Add();
    void Remove(const QString &key);
    void Remove(int index);
    int Count() const { return static_cast<int>(m_actions.size()); }
    // The action under the key (without regard to case) or at the position from 0; nothing
    // when there is none.
    std::shared_ptr<clsAction> Item(const QString &key) const;
    std::shared_ptr<clsAction> Item(int index) const;
    auto begin() const { return m_actions.begin(); }
    auto end() const { return m_actions.end(); }

    // The task folder, with "/" separators and a closing "/"; relative to the program folder.
    QString TaskDir() const { return m_taskDir; }
    void setTaskDir(const QString &folder);

    // Runs the actions in order while the session is connected and not aborted.
    void Execute(clsFTP &Ftp);
    // Reads every task file of the task folder; the number found less one.
    int LoadTasks();

private:
    void GetFile2Actions(const QString &path);
    bool ParseBoolean(const QString &path, const QString &key, const QString &value);
    double ParseDate(const QString &path, const QString &key, const QString &value);
    void SetAside(const QString &path, const char *reason, const char *entry);

    modMain &m_main;
    SessionState &m_session;
    QString m_taskDir;
    std::vector<std::shared_ptr<clsAction>> m_actions;
    int m_sequence = 0;
};
