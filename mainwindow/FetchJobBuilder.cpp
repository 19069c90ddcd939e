/*
 * Turns the fetch settings into the list of files to fetch, each with its owner, and passes single
 * requests on. Build first refuses a choice that lacks its regions, then lets a Job made for that
 * one call go through forecasts, observations, radar, satellite and the regional set; the list
 * keeps the order in which they add names. A name is put together from a prefix, a time or region
 * part and a tail. FetchRequestRouter either gathers requests until HandOver submits them as one
 * batch, or gives them to the client directly.
 */
#include "mainwindow/FetchJobBuilder.h"

#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/FetchSettings.h"
#include "core/Standard.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "core/UserSettings.h"

#include <QStringList>

#include <algorithm>

const QString FetchJobBuilder::kNoRegionsMessage =
    QStringLiteral("Er zijn geen regio's geselecteerd voor de verwachtingen en/of waarnemingen.\n"
                   "Ga naar instellingen ophalen om uw keuze te maken.");

namespace {

// Radar versions of measured pictures.
constexpr int kMeasuredRadar = 100;

QString twoDigits(int value)
{
    return QString::asprintf("%02d", value);
}

// A kind without a definition gives an empty prefix, so callers need no null test of their own.
QString prefixOf(const TNimbarDbModule &module, int dataKind)
{
    const TNimbarDbModule::FetchFileDef *row = module.FetchFileDefOf(dataKind);
    return row ? row->Prefix : QString();
}

// The work of one Build call. It holds references to the settings, the module and the clock, so it
// must not outlive them. The current time is read once, in the constructor, so that the forecast
// charts and the national observation start from the same moment even if the hour turns meanwhile.
class Job
{
public:
    Job(const FetchSettings &fetch, const UserSettings &user, const TNimbarDbModule &module,
        db::Query *query, const TSysInfo &clock)
        : f(fetch), m_module(module), m_query(query), m_clock(clock), m_now(clock.Now())
    {
        // The count comes from the settings: a negative one reads no region, and one that is too
        // large stops at the maximum.
        const int count = std::clamp(user.RegionCount, 0, UserSettings::kMaxRegions);
        for (int i = 0; i < count; ++i)
            m_regions.push_back(user.Regions[std::size_t(i)]);
        // Falls back to the current time itself when there is no value to take.
        m_today = LatestHourOf(m_now, 0).value_or(m_now);
    }

    std::vector<WantedFile> Run()
    {
        if (f.OphVerwachtingen)
            forecasts();
        if (f.OphWaargenomenweer)
            observations();
        if (f.OphNeerslagbeelden)
            radar();
        if (f.OphSatellietbeelden)
            satellite();
        if (f.OphEps)
            regional(prefixOf(m_module, DataKind::None), QStringLiteral(".*"));
        // A member is not moved out by a plain return; without std::move the whole list would be
        // copied. The Job is left without its list, so Run is meant for one call.
        return std::move(m_files);
    }

private:
    void add(int owner, const QString &name) { m_files.push_back({owner, name}); }

    // prefix + "????" + region code + tail for every region, in list order.
    void regional(const QString &prefix, const QString &tail)
    {
        for (const int region : m_regions)
            add(FetchOwner::Regional(region),
                prefix + QStringLiteral("????") + NumberToLetterPair(region) + tail);
    }

    // The stems from the last (the oldest) to the first.
    void oldestFirst(const QStringList &stems, int owner, const QString &prefix,
                     const QString &tail)
    {
        for (auto it = stems.crbegin(); it != stems.crend(); ++it)
            add(owner, prefix + *it + tail);
    }

    void forecasts()
    {
        if (f.OphVerwRegionaal) {
            for (const int region : m_regions) {
                const QString code = NumberToLetterPair(region);
                // All five kinds of one region are added before the next region's.
                for (const int kind :
                     {DataKind::ShortTexts, DataKind::LongTexts, DataKind::ShortForecasts,
                      DataKind::MidForecasts, DataKind::LongForecasts})
                    add(FetchOwner::Regional(region), prefixOf(m_module, kind) +
                                                          QStringLiteral("????") + code +
                                                          QStringLiteral(".*"));
            }
        }
        double d = m_today;
        for (int day = 0; day < 10; ++day, d = AddDays(d, 1)) {
            // The name holds the day of the month and no month. AddDays carries over the end of a
            // month, so ten days from 30 April run 30, 01, 02 and on to 09. The hour in the tail
            // is fixed for each sort of chart.
            const QString dd = twoDigits(DecodeDateTime(d).day);
            if (f.OphVerwLuchtdrukkaarten)
                add(FetchOwner::Charts,
                    prefixOf(m_module, DataKind::ChartPressure) + dd + QStringLiteral("1200.zip"));
            if (f.OphVerwNeerslagkaarten24)
                add(FetchOwner::Charts, prefixOf(m_module, DataKind::ChartPrecipitation24h) + dd +
                                            QStringLiteral("0000.zip"));
            if (f.OphVerwTempMinkaarten)
                add(FetchOwner::Charts, prefixOf(m_module, DataKind::ChartMinTemperature) + dd +
                                            QStringLiteral("0600.zip"));
            if (f.OphVerwTempMaxkaarten)
                add(FetchOwner::Charts, prefixOf(m_module, DataKind::ChartMaxTemperature) + dd +
                                            QStringLiteral("1800.zip"));
        }
        if (f.OphVerwNeerslagkaarten06) {
            double t = m_today;
            for (int i = 0; i < 10; ++i) {
                // Stepped before it is used, so the first chart lies six hours after m_today and
                // the tenth sixty. From the 5th at 00:00 the names get 050600, 051200, 051800,
                // 060000 and so on.
                t = AddHours(t, 6);
                const DateTimeParts p = DecodeDateTime(t);
                add(FetchOwner::Charts, prefixOf(m_module, DataKind::ChartPrecipitation6h) +
                                            twoDigits(p.day) + twoDigits(p.hour) +
                                            QStringLiteral("00.zip"));
            }
        }
    }

    void observations()
    {
        if (f.OphWgwUurlijks)
            regional(prefixOf(m_module, DataKind::ObsRo), QStringLiteral(".zip"));
        if (f.OphWgwLandelijk) {
            const DateTimeParts p = DecodeDateTime(m_today);
            add(FetchOwner::NationalObservations, prefixOf(m_module, DataKind::ObsLo) +
                                                      twoDigits(p.day) + twoDigits(p.hour) +
                                                      QStringLiteral("zz.zip"));
        }
        if (f.OphWgwRegionaal) {
            const DateTimeParts first = DecodeDateTime(f.ObsPeriodStart);
            const DateTimeParts last = DecodeDateTime(f.ObsPeriodEnd);
            // Year and month become one running number, so that the loop passes the turn of the
            // year by itself. November 2023 is 2023 * 12 + 10 = 24286 and January 2024 is 24288,
            // which gives 2311, 2312 and 2401. An end before the first month gives no names.
            const int end = last.year * 12 + last.month - 1;
            const QString prefix = prefixOf(m_module, DataKind::ObsRk);
            for (const int region : m_regions) {
                const QString code = NumberToLetterPair(region);
                for (int month = first.year * 12 + first.month - 1; month <= end; ++month)
                    add(FetchOwner::Regional(region),
                        prefix + QString::asprintf("%02d%02d%s.zip", (month / 12) % 100,
                                                   month % 12 + 1, qPrintable(code)));
            }
        }
    }

    void radar()
    {
        const int interval = f.OphNslInterval;
        QStringList stems;
        if (f.OphNslWaarnemingen) {
            const int count = f.OphNslRecent ? f.OphNslRecentAantal : f.OphNslTijdvakAantal;
            // The settings count pictures, while the observations are asked for by hours: 24
            // pictures at 5 minutes become 2 hours.
            const int hours = FetchJobBuilder::ObservationHours(count, interval);
            // For the recent choice the module makes the list, with the query and the clock at
            // hand. A fixed period needs neither: its names follow from the period's end, the
            // definition's interval (1 without a definition) and the number of hours.
            if (f.OphNslRecent) {
                m_module.GetDataFilesToFetch(m_query, &stems, hours, DataKind::ObsRo, false, 0.0,
                                             &m_clock);
            } else {
                const TNimbarDbModule::FetchFileDef *row = m_module.FetchFileDefOf(DataKind::ObsRo);
                MakeTimeStampNames(f.RadarPeriodEnd, &stems, row ? row->Interval : 1, hours, false,
                                   true, false);
            }
            oldestFirst(stems, FetchOwner::NationalObservations,
                        prefixOf(m_module, DataKind::ObsRo), QStringLiteral("zz.zip"));
        }
        // Forecast pictures go with the recent choice alone; a fixed period leaves them out even
        // when their setting is on.
        const bool forecastPictures = f.OphNslRecent && f.OphNslVerwachtebeelden;
        if (f.OphNeerslagbeeldenNl) {
            const QString prefix = f.bNlHighres ? QStringLiteral("R8") : QStringLiteral("R1");
            country(DataKind::RadarNl, prefix, FetchOwner::NlRadar);
            // For Nl the name of the forecast set depends on the interval; Dl and Gb have one name
            // each.
            if (forecastPictures)
                add(FetchOwner::NlRadar, prefix + (interval == 5 ? QStringLiteral("888888.*")
                                                                 : QStringLiteral("999999.*")));
        }
        if (f.OphNeerslagbeeldenDl) {
            country(DataKind::RadarDl, QStringLiteral("Rd"), FetchOwner::DlRadar);
            if (forecastPictures)
                add(FetchOwner::DlRadar, QStringLiteral("Rd999999.zip"));
        }
        if (f.OphNeerslagbeeldenGb) {
            country(DataKind::RadarGb, QStringLiteral("Rg"), FetchOwner::GbRadar);
            if (forecastPictures)
                add(FetchOwner::GbRadar, QStringLiteral("Rg999999.zip"));
        }
    }

    // Adds the measured pictures of one country. The recent ones are listed by the module, those
    // of a fixed period follow from its end, interval and count. Both ways give stems without
    // prefix or tail, which oldestFirst then completes in reverse order.
    void country(int dataKind, const QString &prefix, int owner)
    {
        const int interval = f.OphNslInterval;
        QStringList stems;
        if (f.OphNslRecent) {
            double oldest = 0.0;
            // The interval goes in as an unsigned 16-bit number, in which a negative one would
            // wrap round: -5 would become 65531. It is therefore raised to 0 first.
            m_module.GetRadarFilesToFetch(m_query, &stems, kMeasuredRadar, f.OphNslRecentAantal,
                                          dataKind, std::uint16_t(std::max(interval, 0)), &oldest,
                                          &m_clock);
        } else {
            MakeTimeStampNames(f.RadarPeriodEnd, &stems, interval, f.OphNslTijdvakAantal, true,
                               true, true);
        }
        oldestFirst(stems, owner, prefix, QStringLiteral(".zip"));
    }

    void satellite()
    {
        QStringList stems;
        if (f.OphSatVis) {
            m_module.GetSatelliteFilesToFetch(m_query, &stems, f.OphSatVisAantal,
                                              DataKind::SatEuropeVisible, &m_clock);
            // The stems end in a point.
            oldestFirst(stems, FetchOwner::Satellite,
                        prefixOf(m_module, DataKind::SatEuropeVisible), QStringLiteral("zip"));
        }
        if (f.OphSatIr) {
            // The list may still hold the stems of the visible pictures; emptied, it cannot bring
            // them back under the infrared prefix, whatever the call does with earlier contents.
            stems.clear();
            m_module.GetSatelliteFilesToFetch(m_query, &stems, f.OphSatIrAantal,
                                              DataKind::SatEuropeInfrared, &m_clock);
            oldestFirst(stems, FetchOwner::Satellite,
                        prefixOf(m_module, DataKind::SatEuropeInfrared), QStringLiteral("zip"));
        }
    }

    const FetchSettings &f;
    const TNimbarDbModule &m_module;
    db::Query *m_query;
    const TSysInfo &m_clock;
    double m_now;
    // Carries a time of day besides the date: observations() puts its hour in a name, and the
    // six-hour charts step on from it.
    double m_today = 0.0;
    std::vector<int> m_regions;
    std::vector<WantedFile> m_files;
};

} // namespace

// Tests the choices whose names are built from a region's letter code. Without a region each of
// them would add no name at all, and the user would not learn why.
bool FetchJobBuilder::MissingRegions(const FetchSettings &fetch, const UserSettings &user)
{
    return user.RegionCount <= 0 && (fetch.OphVerwRegionaal || fetch.OphEps ||
                                     fetch.OphWgwUurlijks || fetch.OphWgwRegionaal);
}

std::vector<WantedFile> FetchJobBuilder::Build(const FetchSettings &fetch, const UserSettings &user,
                                               const TNimbarDbModule &module, db::Query *query,
                                               const TSysInfo &clock)
{
    // The empty answer also drops files that need no region. It looks the same as a job with
    // nothing chosen, so a caller that wants to tell the two apart has to ask MissingRegions
    // itself.
    if (MissingRegions(fetch, user))
        return {};
    return Job(fetch, user, module, query, clock).Run();
}

TFtpCommThread::Connection FetchJobBuilder::ConnectionOf(const UserSettings &user,
                                                         const QString &server)
{
    TFtpCommThread::Connection c;
    c.host = server;
    c.user = user.UserCode;
    c.password = user.PassWord;
    // A folder still in the settings is not passed on while its switch is off.
    c.copyFolder = user.UseCopyFolder ? user.CopyFolder : QString();
    c.passive = user.isPassive;
    c.useProxy = user.useProxy;
    // Without a proxy these fields keep the defaults of Connection, so that old proxy settings do
    // not travel along.
    if (user.useProxy) {
        c.proxyHost = user.ProxyServerName;
        c.proxyUser = user.ProxyServerUserCode;
        c.proxyPassword = user.ProxyServerPassWord;
        c.proxyType = user.ProxyType;
        c.proxyPort = user.ProxyServerPort;
    }
    c.direct = user.CableLanConnection;
    return c;
}

int FetchJobBuilder::ObservationHours(int count, int intervalMinutes)
{
    // Also keeps the division below from dividing by zero.
    if (intervalMinutes <= 0)
        return 0;
    // Worked out in floats, since 60 / 25 in integers would give 2 pictures an hour instead of
    // 2.4. Adding a half before the cut rounds to the nearest hour: 5 pictures at 15 minutes are
    // 1.25 hours and give 1, 6 are 1.5 and give 2.
    const float perHour = 60.0f / float(intervalMinutes);
    return int(float(count) / perHour + 0.5f);
}

// Channel 1 leads to the pending queue, any other channel to the client. Without a client such a
// request is dropped without a word. The owner matters on the client's way alone; the queue does
// not keep it.
void FetchRequestRouter::QueueFetchRequest(int ownerType, const QString &name, int channel)
{
    if (channel == 1) {
        WriteTrace(QStringLiteral("To file queue : ") + name);
        PushFetchRequest(name, 1, 0, false);
    } else if (m_client) {
        m_client->AddFile(ownerType, name);
    }
}

void FetchRequestRouter::PushFetchRequest(const QString &name, int rounds, int hourStep,
                                          bool atFront)
{
    // Without an FTP thread nothing would take the requests, so none are gathered.
    if (!m_ftp)
        return;
    auto request = std::make_unique<FileInfo>();
    request->setName(name);
    request->rounds = rounds;
    request->hourStep = hourStep;
    // Several requests put at the front end up in reverse order: A and then B gives B, A.
    if (atFront)
        m_pending.insert(m_pending.begin(), std::move(request));
    else
        m_pending.push_back(std::move(request));
}

void FetchRequestRouter::HandOver(const TFtpCommThread::Connection &connection)
{
    if (m_ftp)
        m_ftp->SubmitBatch(connection, std::move(m_pending));
    // A vector that was moved from need not be empty, and without an FTP thread nothing was moved
    // at all; clearing makes the next batch start from nothing in both cases.
    m_pending.clear();
}
