// The import killed (SIGKILL) at fault points and at random times, each time in a fresh copy of
// an empty store: the database stays sound and holds, for each index file, none or all of its
// rows, every picture and text row has its whole file, no stored file is short, the clean-up
// the next import starts with leaves no file without a row, and the import run again ends
// exactly as an uninterrupted one.
#include "core/StagedFile.h"
#include "core/TNimbarDbModule.h"
#include "tests/reliability/kill/KillImport.h"
#include "tests/reliability/kill/StoreDump.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <random>

namespace {

// Where the stored pictures and texts of a table are, and which rows name them.
struct StoredKind
{
    QString table;
    int type = -1;
    QString folder;
};

struct ChildRun
{
    bool killed = false;
    int exitCode = 0;
    QString output;
    QStringList journal;
};

// The stores lie in memory where the machine has it: the import's commits then wait for no disk
// (on a busy machine they held the test for minutes with idle processors), and a kill ends the
// process, never the machine, so what a disk would have kept adds no case.
QString storesFolder()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    return memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
}

// The uninterrupted import, once per test program.
struct Reference
{
    QTemporaryDir dir{storesFolder() + QStringLiteral("/trv-kill-XXXXXX")};
    QString error;
    QString inboxes;
    QString emptyStore;
    QStringList states; // the rows' hash after each index file; [0] before the first
    QString rows;
    std::map<QString, StoreDump::StoredFile> files;
    std::map<QString, long> counts;               // fault points of each kind
    std::map<QString, QSet<QByteArray>> versions; // every content a stored name may have
    QList<StoredKind> stored;
    qint64 milliseconds = 0;
};

QString dataOf(const QString &root)
{
    return root + QStringLiteral("/data");
}

QString commonOf(const QString &root)
{
    return root + QStringLiteral("/common");
}

QString rowsHash(const QString &root, QString *error)
{
    const QString rows =
        StoreDump::rows(dataOf(root), error) + StoreDump::rows(commonOf(root), error);
    return QString::fromLatin1(StoreDump::sha1(rows.toUtf8()).toHex());
}

// Runs the child on root's folders; with killAfter, kills it once that many ms have passed.
ChildRun runChild(const Reference &ref, const QString &root, const QStringList &mode,
                  int killAfter = -1)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString journal = root + QStringLiteral("/journal");
    child.start(QStringLiteral(KILL_CHILD),
                QStringList{dataOf(root), commonOf(root), ref.inboxes, journal} + mode);
    ChildRun run;
    if (!child.waitForStarted(10000)) {
        run.exitCode = -1;
        run.output = child.errorString();
        return run;
    }
    if (killAfter >= 0 && !child.waitForFinished(killAfter))
        child.kill();
    // A backstop only: the traced run hashes the store after every step, which under the
    // sanitizers on a loaded machine takes a good part of a minute.
    if (child.state() != QProcess::NotRunning && !child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished(10000);
        run.exitCode = -1;
        run.output = QStringLiteral("the child did not end within five minutes");
        return run;
    }
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.exitCode = child.exitCode();
    run.output = QString::fromLocal8Bit(child.readAll());
    QFile file(journal);
    if (file.open(QIODevice::ReadOnly))
        run.journal = QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

// Empty, or why the copy failed.
std::string copyTree(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::copy(from.toStdString(), to.toStdString(),
                          std::filesystem::copy_options::recursive, ec);
    return ec ? ec.message() : std::string();
}

std::map<QString, long> countsOf(const QString &output)
{
    std::map<QString, long> counts;
    for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ');
        if (parts.size() == 2)
            counts[parts[0]] = parts[1].toLong();
    }
    return counts;
}

bool isTemporary(const QString &path)
{
    return QFileInfo(path).fileName().startsWith(StagedFile::kPrefix);
}

std::unique_ptr<Reference> makeReference()
{
    auto ref = std::make_unique<Reference>();
    const QString root = ref->dir.path();
    ref->inboxes = root + QStringLiteral("/inboxes");
    ref->emptyStore = root + QStringLiteral("/empty");
    if (!KillImport::writeInboxes(ref->inboxes)) {
        ref->error = QStringLiteral("cannot write the inboxes");
        return ref;
    }
    ref->error = KillImport::makeStore(dataOf(ref->emptyStore), commonOf(ref->emptyStore));
    if (!ref->error.isEmpty())
        return ref;
    for (const auto &fetch : KillImport::fetches()) {
        for (const ProviderDataSet::Archive &archive : fetch) {
            for (const ProviderDataSet::Item &item : archive.items)
                ref->versions[item.record.fileName].insert(StoreDump::sha1(item.data));
        }
    }
    {
        TNimbarDbModule module(dataOf(ref->emptyStore), commonOf(ref->emptyStore),
                               QStringLiteral("NimbdKillRef"));
        for (const TNimbarDbModule::FetchFileDef &def : module.FetchFileDefs()) {
            db::Table *table = def.Folder.isEmpty() ? nullptr : module.TableOfKind(def.DataKind);
            if (!table)
                continue;
            const bool typed = table->definition().fieldIndex(QStringLiteral("Type")) >= 0;
            ref->stored << StoredKind{table->sqlName(), typed ? def.DataKind : -1,
                                      QDir(dataOf(ref->emptyStore)).relativeFilePath(def.Folder)};
        }
    }
    ref->states << rowsHash(ref->emptyStore, &ref->error);

    const QString traced = root + QStringLiteral("/traced");
    if (const std::string error = copyTree(ref->emptyStore, traced); !error.empty()) {
        ref->error =
            QStringLiteral("cannot copy the empty store: ") + QString::fromStdString(error);
        return ref;
    }
    const ChildRun trace = runChild(*ref, traced, {QStringLiteral("trace")});
    if (trace.killed || trace.exitCode != 0) {
        ref->error = QStringLiteral("the traced import failed: ") + trace.output;
        return ref;
    }
    ref->states += trace.journal;
    ref->counts = countsOf(trace.output);

    const QString plain = root + QStringLiteral("/reference");
    if (const std::string error = copyTree(ref->emptyStore, plain); !error.empty()) {
        ref->error =
            QStringLiteral("cannot copy the empty store: ") + QString::fromStdString(error);
        return ref;
    }
    const auto started = std::chrono::steady_clock::now();
    const ChildRun run = runChild(*ref, plain, {QStringLiteral("run")});
    ref->milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    if (run.killed || run.exitCode != 0) {
        ref->error = QStringLiteral("the import failed: ") + run.output;
        return ref;
    }
    ref->rows =
        StoreDump::rows(dataOf(plain), &ref->error) + StoreDump::rows(commonOf(plain), &ref->error);
    ref->files = StoreDump::files(dataOf(plain));
    if (ref->states.last() != rowsHash(plain, &ref->error))
        ref->error = QStringLiteral("the traced and the plain import differ");
    return ref;
}

const Reference &reference()
{
    static const std::unique_ptr<Reference> made = makeReference();
    return *made;
}

// What is wrong in root after a kill that came after the import of `imported` index files had
// returned.
QStringList checkKilled(const Reference &ref, const QString &root, int imported)
{
    QStringList problems;
    for (const QString &folder : {dataOf(root), commonOf(root)}) {
        if (const QString found = StoreDump::integrity(folder); found != QStringLiteral("ok"))
            problems << QStringLiteral("integrity of %1: %2").arg(folder, found);
    }
    QString error;
    const QString hash = rowsHash(root, &error);
    // The index file under way when the kill came is either wholly there or not at all.
    if (!error.isEmpty())
        problems << QStringLiteral("rows unreadable: ") + error;
    else if (hash != ref.states.value(imported) && hash != ref.states.value(imported + 1))
        problems << QStringLiteral("the rows are not those after index file %1 or %2")
                        .arg(imported)
                        .arg(imported + 1);

    const QString data = dataOf(root);
    for (const StoredKind &kind : ref.stored) {
        for (const QString &name : StoreDump::fileNames(data, kind.table, kind.type, &error)) {
            QFile file(QDir(data).filePath(kind.folder + u'/' + name));
            if (!file.open(QIODevice::ReadOnly))
                problems << QStringLiteral("%1 row %2 has no file").arg(kind.table, name);
        }
    }
    for (const auto &[path, file] : StoreDump::files(data)) {
        if (isTemporary(path))
            continue; // a copy cut off before it was complete may stay under its own name
        const QString name = QFileInfo(path).fileName();
        if (!ref.versions.count(name) || !ref.versions.at(name).contains(file.sha1))
            problems << QStringLiteral("%1 is not a whole stored file (%2 bytes)")
                            .arg(path)
                            .arg(file.size);
    }
    return problems;
}

// The picture and text files that no row of the kinds of their folder names, and the rows
// without a file.
QStringList unmatchedFiles(const Reference &ref, const QString &root)
{
    QStringList problems;
    const QString data = dataOf(root);
    std::map<QString, QSet<QString>> named; // by folder
    for (const StoredKind &kind : ref.stored) {
        QString error;
        const QStringList names = StoreDump::fileNames(data, kind.table, kind.type, &error);
        if (!error.isEmpty())
            problems << QStringLiteral("%1 unreadable: %2").arg(kind.table, error);
        for (const QString &name : names) {
            named[kind.folder] << name.toCaseFolded();
            if (!QFileInfo(QDir(data).filePath(kind.folder + u'/' + name)).isFile())
                problems << QStringLiteral("%1 row %2 has no file").arg(kind.table, name);
        }
        named[kind.folder];
    }
    for (const auto &[path, file] : StoreDump::files(data)) {
        const QFileInfo info(path);
        const auto folder = named.find(info.path());
        if (folder != named.end() && !folder->second.contains(info.fileName().toCaseFolded()))
            problems << QStringLiteral("%1 is a spare file: no row names it").arg(path);
    }
    return problems;
}

// The clean-up the next import starts with, on a copy of the killed store: it leaves no file
// without a row and takes no row's file, and the rows stay as they were.
QStringList checkCleaned(const Reference &ref, const QString &root)
{
    const QString cleaned = root + QStringLiteral("-cleaned");
    if (const std::string error = copyTree(root, cleaned); !error.empty())
        return {QStringLiteral("cannot copy the killed store: ") + QString::fromStdString(error)};
    QString error;
    const QString before = rowsHash(cleaned, &error);
    const ChildRun clean = runChild(ref, cleaned, {QStringLiteral("clean")});
    QStringList problems;
    if (clean.killed || clean.exitCode != 0)
        problems << QStringLiteral("the clean-up failed: ") + clean.output;
    else if (rowsHash(cleaned, &error) != before)
        problems << QStringLiteral("the clean-up changed rows");
    for (const QString &problem : unmatchedFiles(ref, cleaned))
        problems << QStringLiteral("after the clean-up: ") + problem;
    QDir(cleaned).removeRecursively();
    return problems;
}

// The import run again to its end gives the uninterrupted result.
QStringList checkRerun(const Reference &ref, const QString &root)
{
    const ChildRun again = runChild(ref, root, {QStringLiteral("run")});
    if (again.killed || again.exitCode != 0)
        return {QStringLiteral("the import run again failed: ") + again.output};
    QStringList problems;
    QString error;
    const QString rows =
        StoreDump::rows(dataOf(root), &error) + StoreDump::rows(commonOf(root), &error);
    if (rows != ref.rows)
        problems << QStringLiteral("the rows after the import run again differ");
    const auto files = StoreDump::files(dataOf(root));
    if (files != ref.files) {
        problems << QStringLiteral("the files after the import run again differ:\n%1")
                        .arg(StoreDump::difference(files, ref.files));
    }
    problems << unmatchedFiles(ref, root);
    return problems;
}

struct KillCase
{
    const char *name;
    const char *kind; // the fault point; none: a kill after a random time
    int points;       // how many points to try
};

void PrintTo(const KillCase &kill, std::ostream *out)
{
    *out << kill.name;
}

class ImportKill : public testing::TestWithParam<KillCase>
{
};

TEST_P(ImportKill, LeavesASoundStoreThatTheNextImportCompletes)
{
    const Reference &ref = reference();
    ASSERT_TRUE(ref.error.isEmpty()) << ref.error.toStdString();
    const KillCase &kill = GetParam();
    const long total = kill.kind ? ref.counts.at(QString::fromLatin1(kill.kind)) : 0;
    if (kill.kind) {
        ASSERT_GT(total, 0) << "the import passes no " << kill.kind << " point";
    }

    std::mt19937 random(20240310);
    std::uniform_int_distribution<int> delays(0, int(ref.milliseconds * 6 / 5));
    QList<long> points;
    if (kill.kind) {
        const long step = std::max(1L, total / kill.points);
        for (long n = 1; n <= total; n += step)
            points << n;
        if (points.last() != total)
            points << total;
    } else {
        // A run that ends before its kill is no case: more are drawn, up to three times the kills
        // wanted, until that many kills have come.
        for (int i = 0; i < 3 * kill.points; ++i)
            points << delays(random);
    }

    QTemporaryDir runs(storesFolder() + QStringLiteral("/trv-kill-runs-XXXXXX"));
    int survived = 0;
    int endedFirst = 0;
    QStringList failures;
    int i = 0;
    for (; i < points.size() && (kill.kind || i - endedFirst < kill.points); ++i) {
        const long point = points[i];
        const QString what =
            kill.kind
                ? QStringLiteral("%1 point %2 of %3")
                      .arg(QLatin1String(kill.kind))
                      .arg(point)
                      .arg(total)
                : QStringLiteral("kill after %1 ms (seed 20240310, draw %2)").arg(point).arg(i + 1);
        const QString root = runs.filePath(QString::number(i));
        ASSERT_EQ(copyTree(ref.emptyStore, root), "");
        const ChildRun run = kill.kind ? runChild(ref, root,
                                                  {QStringLiteral("kill"), QLatin1String(kill.kind),
                                                   QString::number(point)})
                                       : runChild(ref, root, {QStringLiteral("run")}, int(point));
        QStringList problems;
        if (!run.killed) {
            if (kill.kind || run.exitCode != 0) {
                problems << QStringLiteral("the child was not killed: exit %1, %2")
                                .arg(run.exitCode)
                                .arg(run.output);
            } else if (++endedFirst > 1) {
                // The import that ended is the same each time: its store was checked once.
                QDir(root).removeRecursively();
                continue;
            }
        }
        if (problems.isEmpty())
            problems << checkKilled(ref, root, int(run.journal.size()));
        problems << checkCleaned(ref, root);
        problems << checkRerun(ref, root);
        if (problems.isEmpty() && run.killed)
            ++survived;
        for (const QString &problem : problems)
            failures << what + QStringLiteral(": ") + problem;
        QDir(root).removeRecursively();
    }
    std::printf("[kill] %s: %lld kills tried, %d survived, %d runs ended before the kill "
                "(%ld points of the kind, import %lld ms)\n",
                kill.name, qlonglong(i - endedFirst), survived, endedFirst, total,
                qlonglong(ref.milliseconds));
    EXPECT_TRUE(failures.isEmpty()) << failures.mid(0, 10).join(u'\n').toStdString();
}

const KillCase kKills[] = {
    {"BeforeACommit", "commit", 30}, {"AfterACommit", "committed", 20},
    {"AtARename", "rename", 30},     {"AfterAFileIsCopied", "write", 15},
    {"AtARandomTime", nullptr, 20},
};

INSTANTIATE_TEST_SUITE_P(Import, ImportKill, testing::ValuesIn(kKills),
                         [](const testing::TestParamInfo<KillCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
