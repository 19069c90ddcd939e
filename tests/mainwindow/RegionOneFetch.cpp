/*
 * Sets up both ends of a fetch of region 1, the frame's settings and the archives on the server.
 * ChooseKinds and Shape name the same kinds, one as flags and one as a bit mask, so a kind added
 * to one belongs in the other too. Serve builds the archives from Shape, writes them and then
 * stamps each file.
 */
#include "tests/mainwindow/RegionOneFetch.h"

#include "core/FetchSettings.h"
#include "core/TSysInfo.h"
#include "core/UserSettings.h"
#include "mainwindow/TfrmMain.h"
#include "tests/fixtures/SampleFiles.h"

#include <QDateTime>
#include <QTime>

#include <cerrno>
#include <cstring>

namespace regionone {

void ChooseKinds(FetchSettings &f)
{
    // Replaces the whole record, so whatever the caller set in it before is lost.
    f = FetchSettings::Defaults(TSysInfo::SystemNow());
    for (bool *flag :
         {&f.OphVerwLuchtdrukkaarten, &f.OphVerwNeerslagkaarten06, &f.OphVerwNeerslagkaarten24,
          &f.OphVerwTempMinkaarten, &f.OphVerwTempMaxkaarten, &f.OphWgwLandelijk,
          &f.OphWgwRegionaal, &f.OphNeerslagbeelden, &f.OphSatellietbeelden, &f.OphTijdvak})
        *flag = false;
    f.OphVerwachtingen = f.OphVerwRegionaal = true;
    f.OphWaargenomenweer = f.OphWgwUurlijks = true;
    f.OphEps = true;
}

void ChooseOnTheClientRoad(TfrmMain &main)
{
    ChooseKinds(*main.FetchSettingsRec);
    UserSettings &user = *main.UserSettingsRec;
    user.CommMethod = 0;
    user.RegionCount = 1;
    user.Regions[0] = 1;
    // Comes last, when the method and the region are already in the settings.
    main.SetupFetchChannel();
}

ProviderDataSet::Shape Shape(double issueTime)
{
    ProviderDataSet::Shape shape;
    shape.issueTime = issueTime;
    shape.regions = {1};
    shape.ensembleMembers = 4;
    shape.kinds = ProviderDataSet::ShortTexts | ProviderDataSet::LongTexts |
                  ProviderDataSet::ShortForecasts | ProviderDataSet::MidForecasts |
                  ProviderDataSet::LongForecasts | ProviderDataSet::HourlyObservations |
                  ProviderDataSet::Ensembles;
    return shape;
}

void StampAsServed(const QString &path, QString *error)
{
    QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // Drops seconds and milliseconds: at 14:05:42 UTC the file gets 13:05:00.
    when.setTime(QTime(when.time().hour(), when.time().minute()));
    if (!SampleFiles::setModified(path, when) && error && error->isEmpty())
        *error = path + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

QList<ProviderDataSet::Archive> Serve(const QString &ownerFolder, double issueTime, QString *error)
{
    const QList<ProviderDataSet::Archive> archives = ProviderDataSet::fetch(Shape(issueTime));
    ProviderDataSet::writeArchives(archives, ownerFolder, error);
    // Stamping follows the writing, which would itself set a new modification time.
    for (const ProviderDataSet::Archive &archive : archives)
        StampAsServed(ownerFolder + "/" + archive.name, error);
    return archives;
}

} // namespace regionone
