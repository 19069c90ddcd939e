#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One running instance per user and name: a lock file in the user's runtime folder, held for
// the life of the object. A lock left by a crashed run (its process gone) is reclaimed.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &name);
    ~SingleInstance();

    // True when this process now holds the name.
    bool acquire();
    bool held() const { return m_held; }
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};
