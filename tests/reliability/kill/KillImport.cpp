/*
 * Prepares the folders of a kill run and drives the import over them. writeInboxes puts each fetch
 * on disk as a folder of files with a plan of its index files, and importAll works through those
 * plans in order, so writeInboxes has to come first. makeStore, importAll and cleanUp stop at
 * their first error and return its text, or an empty string on success.
 */
#include "tests/reliability/kill/KillImport.h"

#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/FileRowTable.h"
#include "core/ImportSession.h"
#include "core/TNbDbShareMod.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "tests/fixtures/FetchedImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

const double kFirstIssue = *EncodeDateTime(2024, 3, 10, 6, 0, 0, 0);
// Each fetch's issue, in hours after the first.
constexpr std::array<int, 2> kFetchHours{0, 6};

ProviderDataSet::Shape shapeAt(double issue)
{
    // Only the issue time differs between fetches, so the second brings the same set of products
    // for a later issue.
    ProviderDataSet::Shape shape;
    shape.issueTime = issue;
    shape.regions = {1};
    shape.stationsPerRegion = 2;
    shape.nationalStations = 3;
    shape.shortSteps = 6;
    shape.midSteps = 4;
    shape.longSteps = 4;
    shape.radarPictures = 3;
    shape.forecastRadarPictures = 2;
    shape.ensembleMembers = 2;
    shape.ensembleElements = {7, 14};
    return shape;
}

const TSysInfo &importClock()
{
    // 390 minutes after the first issue at 06:00 is 12:30, half an hour after the second issue at
    // 12:00. Being static, the object outlives the module that is given its address.
    static const TSysInfo fixed([] { return AddMinutes(kFirstIssue, 6 * 60 + 30); });
    return fixed;
}

QString planOf(const QString &inboxRoot, int fetch)
{
    return QStringLiteral("%1/%2.list").arg(inboxRoot).arg(fetch);
}

} // namespace

const QList<QList<ProviderDataSet::Archive>> &KillImport::fetches()
{
    // Built on the first call and kept, so callers share one data set. An offset of 6 becomes 360
    // minutes, and so an issue at 12:00.
    static const QList<QList<ProviderDataSet::Archive>> made = [] {
        QList<QList<ProviderDataSet::Archive>> each;
        for (const int hours : kFetchHours)
            each << ProviderDataSet::fetch(shapeAt(AddMinutes(kFirstIssue, hours * 60)));
        return each;
    }();
    return made;
}

QString KillImport::inboxOf(const QString &inboxRoot, int fetch)
{
    return QStringLiteral("%1/%2/").arg(inboxRoot).arg(fetch);
}

bool KillImport::writeInboxes(const QString &inboxRoot)
{
    bool ok = true;
    for (int f = 0; f < fetches().size(); ++f) {
        // The write stands before "&& ok", so a failure in one fetch does not keep the later ones
        // from being written.
        ok = ProviderDataSet::writeUnpacked(fetches()[f], inboxOf(inboxRoot, f)) && ok;
        // Ensembles last, as the fetch thread takes them.
        QByteArray plan;
        QByteArray ensembles;
        for (const ProviderDataSet::Archive &archive : fetches()[f]) {
            for (const ProviderDataSet::Item &item : archive.items) {
                // importAll cuts at the first space, so a name may itself contain spaces: kind 3
                // and name "a b" give "3 a b".
                const QByteArray line =
                    QByteArray::number(item.dataKind) + ' ' + item.indexName.toUtf8() + '\n';
                (item.dataKind == DataKind::None ? ensembles : plan) += line;
            }
        }
        QFile file(planOf(inboxRoot, f));
        const QByteArray lines = plan + ensembles;
        ok = file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size() && ok;
    }
    return ok;
}

QString KillImport::makeStore(const QString &dataFolder, const QString &commonFolder)
{
    if (!QDir().mkpath(dataFolder) || !QDir().mkpath(commonFolder))
        return QStringLiteral("cannot make %1 or %2").arg(dataFolder, commonFolder);
    TNimbarDbModule maker(dataFolder, commonFolder, QStringLiteral("NimbdKill"));
    if (db::Result made = maker.CreateDatabase(dataFolder); !made.ok())
        return made.error;
    TNbDbShareMod share(commonFolder, commonFolder, QStringLiteral("NimbdShare"));
    // Whether this worked is read from the table itself, through isOpen and lastError.
    TNimbarDbModule::OpenOrCreateTable(share.TableEpsInfo, true);
    return share.TableEpsInfo.isOpen() ? QString() : share.TableEpsInfo.lastError();
}

QString KillImport::importAll(const QString &dataFolder, const QString &commonFolder,
                              const QString &inboxRoot, const std::function<void()> &afterEach)
{
    const auto imported = [&](const db::Result &done) {
        // An empty std::function would throw if called, hence the test. A failed import does not
        // reach afterEach.
        if (done.ok() && afterEach)
            afterEach();
        return done.ok();
    };
    TNimbarDbModule module(dataFolder, commonFolder, QStringLiteral("NimbdAkt"));
    module.SetSysInfo(&importClock());
    TNbDbShareMod share(commonFolder, commonFolder, QStringLiteral("NimbdShare"));
    for (int f = 0; f < int(kFetchHours.size()); ++f) {
        const QString inbox = inboxOf(inboxRoot, f);
        // The file is optional: a fetch without it goes straight on to its plan.
        if (QFileInfo::exists(inbox + QStringLiteral("wepsinfo.dat"))) {
            if (db::Result done = share.ImportEpsInfo(inbox + QStringLiteral("wepsinfo.dat"), '|');
                !imported(done))
                return done.error;
        }
        QFile plan(planOf(inboxRoot, f));
        if (!plan.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read ") + plan.fileName();
        for (const QByteArray &line : plan.readAll().split('\n')) {
            const qsizetype space = line.indexOf(' ');
            // Each plan line ends in a newline, so split yields an empty last piece, which is
            // skipped here.
            if (space < 0)
                continue;
            ProviderDataSet::Item item;
            item.dataKind = line.left(space).toInt();
            item.indexName = QString::fromUtf8(line.mid(space + 1));
            if (db::Result done = FetchedImport::importItem(module, item, inbox); !imported(done))
                return done.error;
        }
    }
    return {};
}

QString KillImport::cleanUp(const QString &dataFolder, const QString &commonFolder)
{
    TNimbarDbModule module(dataFolder, commonFolder, QStringLiteral("NimbdClean"));
    for (const TNimbarDbModule::FetchFileDef &def : module.FetchFileDefs()) {
        db::Table *table = def.Folder.isEmpty() ? nullptr : module.TableOfKind(def.DataKind);
        if (!table)
            continue;
        // Each folder gets its own session and commit, so an error in one comes after the earlier
        // folders were committed.
        ImportSession session(*table);
        if (!session.opened().ok())
            return session.opened().error;
        db::Query query(module.NimbarDatabase);
        FileRowTable rows(session, module.FolderIndexOf(def.Folder));
        db::Result done = rows.RemoveLeftOvers(query);
        if (done.ok())
            done = session.Commit();
        if (!done.ok())
            return done.error;
    }
    return {};
}
