#pragma once

#include "client/base/ClientSettings.h"
#include "client/base/modMain.h"
#include "client/session/SessionState.h"
#include "client/session/clsZip.h"
#include "tests/reliability/fuzz/SilentBoxes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The client for the targets that read the session's files: a program folder in the scratch
// folder with In, Out, Task and Temp, two owners (Meteo, and Corvell for the main program's
// files), a settings file that must never leave it, and the zip wrapper. Made once per process.
// Each input starts from prepare() and ends with settle(), which puts back what the input
// changed, so that every input finds the same tree without it being made anew.
class ClientFuzzRun
{
public:
    static ClientFuzzRun &instance();

    // A file a target lays out beside the program folder's own, by its path below the scratch
    // folder.
    struct Fixture
    {
        QString path;
        QByteArray bytes;
        bool operator==(const Fixture &) const = default;
    };
    // Fresh settings and session; the tree with the fixtures is made when it is not there yet.
    void prepare(const QList<Fixture> &fixtures = {});
    // Puts the scratch folder back as prepare() left it; false when anything changed at a path
    // that starts with none of the texts of itsOwn.
    bool settle(const QStringList &itsOwn);

    const QString &folder() const { return m_folder; }
    // Replaces the file at the path below the scratch folder, whose folder is there, with the
    // bytes; false when it cannot be written.
    bool write(const char *relative, const QByteArray &bytes) const;
    // The files below the folder, by its path below the scratch folder, that the input made or
    // changed, with their paths: those the kernel saw, or every file there when it cannot tell.
    QStringList filesChangedBelow(const std::string &relative);
    QString path(const QString &relative) const { return m_folder + QLatin1Char('/') + relative; }

    // What the settings file beside the program holds; no archive may ever carry it.
    static const QByteArray kSettingsBytes;

private:
    // What a change would alter: for a folder its identity, for a file also its size and times,
    // for a link its target. Contents are not read: every write moves the times.
    struct Stamp
    {
        mode_t mode = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified = 0;
        long long changed = 0;
        std::string link;
        bool operator==(const Stamp &) const = default;
    };
    using Tree = std::map<std::string, Stamp>;

    ClientFuzzRun();
    ClientSettings defaults() const;
    void rebuild(const QList<Fixture> &fixtures);
    // Every entry below the folder (the scratch folder itself by default).
    Tree walk(const std::string &top = std::string()) const;
    static bool same(const Stamp &now, const Stamp &then);
    // The stamp of the entry at the path below the scratch folder; nullopt when there is none.
    std::optional<Stamp> stampAt(const std::string &relative) const;
    static Stamp stampFrom(const struct stat &info);
    // The paths the kernel saw change below the watched folders since the last call, sorted,
    // each once; nothing when it cannot tell, for then every entry is compared. They stay valid
    // until the next call.
    using Paths = std::vector<const std::string *>;
    std::optional<Paths> changedPaths();
    // Adds what the kernel has told since to the changes of the input.
    void readChanges();
    Paths sortedChanges() const;
    void watch();
    bool settleAll(const std::vector<std::string> &own);
    bool restore(const std::string &relative, Stamp &then);
    void remove(const std::string &relative, mode_t mode);

    QString m_folder;
    std::string m_scratch;
    // The scratch folder, which the paths of the per-input calls are taken relative to.
    int m_top = -1;
    QList<Fixture> m_fixtures;
    // The bytes of every file the tree is made with, by its path below the scratch folder.
    std::map<std::string, QByteArray> m_made;
    Tree m_baseline;
    bool m_ready = false;
    int m_notify = -1;
    std::map<int, std::string> m_watched;
    // The last texts settle was given, as the paths are compared with.
    QStringList m_ownTexts;
    std::vector<std::string> m_own;
    // What the kernel told of the input so far, the first m_changes of the strings (kept, with
    // their room, for the next input's); m_lost when some of it was lost.
    std::vector<std::string> m_changed;
    size_t m_changes = 0;
    bool m_fresh = false; // the changes were taken: the next read starts anew
    bool m_lost = false;

public:
    ClientSettings settings;
    SilentBoxes boxes;
    modMain main;
    SessionState session;
    clsZip zip;
};
