#pragma once

#include <QString>

// A copy of a file made under a temporary name beside its target and moved over the target
// only when the caller commits, so that a copy that fails never costs the file already there.
// An uncommitted copy is removed when the object goes. On the source's own file system the
// copy is a second link to the source's file, so a source must never be written in place
// afterwards: the work folder's files are only ever replaced by a rename. The copy's bytes are
// on the disk once it is made, and its name once the commit returns.
class StagedFile
{
public:
    // Copies source (keeping its modification time) next to target.
    StagedFile(const QString &source, const QString &target);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    bool copied() const { return !m_temporary.isEmpty(); }
    const QString &error() const { return m_error; }
    // The copy or its move failed for the disk's sake (full, an I/O error), not for a source
    // that is missing or not a plain file.
    bool refused() const { return m_refused; }
    // Replaces the target by the copy in one step. False when that failed, or when the disk
    // refused to keep the folder's new entry (the target may then hold the copy already).
    bool Commit();

    // How the temporary names begin, with a "\" no provider's file name can hold: what starts
    // so in the folder of a staged file and is no longer staged was left by a process ended
    // before commit or removal.
    static const QString kPrefix;

private:
    QString m_target;
    QString m_temporary;
    QString m_error;
    bool m_linked = false;
    bool m_refused = false;
};
