#pragma once

#include <QString>

// A copy of a file made beside its target, without a name or under a temporary one, and put
// in the target's place only when the caller commits, so that a copy that fails never costs the
// file already there. An uncommitted copy is removed when the object goes.
class StagedFile
{
public:
    // Copies source (keeping its modification time) next to target.
    StagedFile(const QString &source, const QString &target);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    bool copied() const { return m_unnamed >= 0 || !m_temporary.isEmpty(); }
    const QString &error() const { return m_error; }
    // Replaces the target by the copy in one step.
    bool Commit();

    // How the temporary names begin: what starts so in the folder of a staged file and is no
    // longer staged was left by a process ended before commit or removal.
    static const QString kPrefix;

private:
    bool commitUnnamed();
    bool moveOver();

    QString m_target;
    int m_unnamed = -1; // the copy, while it has no name
    QString m_temporary;
    QString m_error;
};
