/*
 * Turns the events of the FTP and zip objects into what the session window shows and what the log
 * keeps. Progress events go through MyBbarProgress, which remembers the last lit segment and
 * changes only the segments between the old and the new value. Once AbortSession is set, the
 * handlers leave the texts and the bar as they are, while messages still reach the log and the
 * transfer and zip progress handlers still repaint.
 */
#include "client/session/SessionProgress.h"

#include "client/base/modMain.h"
#include "client/session/SessionState.h"
#include "client/session/SessionView.h"
#include "client/session/clsZip.h"
#include "client/session/modSession.h"
#include "client/transport/clsFTP.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest, a half to the even neighbour (the default rounding mode).
double roundEven(double value)
{
    // 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}

// The system's number format (the default locale unless a test sets another), with its
// thousands separator.
QLocale numbers()
{
    // The option is cleared explicitly because a locale may come with it set, as the C locale
    // does.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

SessionProgress::SessionProgress(modMain &main, const SessionState &session, SessionView &view)
    : m_main(main), m_session(session), m_view(view)
{
}

// ---- the bar

QRect SessionProgress::SegmentPlace(const QRect &frame, int index)
{
    // Whole pixels only: a frame 670 wide gives segments of 6, and so does one of 769. Segment 10
    // of such a frame starts 90 to the right of its edge. Below a width of 170 the segments have
    // no width left.
    const int width = (frame.width() - 70) / 100;
    return QRect(frame.x() + 30 + index * width, frame.y() + 30, width, frame.height() - 60);
}

void SessionProgress::initpbar()
{
    // The view's bar and m_lastSegment must start together, or the next value would be compared
    // with segments of the earlier bar.
    m_view.initpbar();
    m_lastSegment = 0;
}

void SessionProgress::MyBbarProgress(double value)
{
    // Values outside the range are held at its ends, so no segment beyond the last is addressed.
    const int n = static_cast<int>(std::clamp(roundEven(value), 0.0, double(Segments)));
    // The index of the last segment to light, or -1 for none.
    const int k = n - 1;
    if (k == -1) {
        // m_lastSegment is 0 both for an unlit bar and for one lit segment, so segment 0 is hidden
        // in either case.
        for (int i = 0; i <= std::min(m_lastSegment, Segments - 1); ++i)
            m_view.SetSegmentVisible(i, false);
        m_lastSegment = 0;
    } else if (k < m_lastSegment) {
        // Falling from 5 to 2 has k = 1 and m_lastSegment = 4, so segments 2 to 4 go out.
        for (int i = k + 1; i <= m_lastSegment; ++i)
            m_view.SetSegmentVisible(i, false);
        m_lastSegment = k;
    } else {
        // Starts at m_lastSegment itself and not after it, since on an unlit bar segment 0 has yet
        // to be shown. From 0 to 3 this lights segments 0 to 2.
        for (int i = m_lastSegment; i <= k; ++i)
            m_view.SetSegmentVisible(i, true);
        m_lastSegment = k;
    }
}

// ---- texts

QString SessionProgress::AmountText(qint64 done, qint64 total)
{
    const QLocale locale = numbers();
    // Divided as floating point to keep the decimal: 1536 bytes of 2097152 read "1.5 / 2,048.0 kB"
    // in an English locale.
    return locale.toString(done / 1024.0, 'f', 1) + QStringLiteral(" / ") +
           locale.toString(total / 1024.0, 'f', 1) + QStringLiteral(" kB");
}

QString SessionProgress::RateText(double rate)
{
    // An exact zero shows nothing; a small rate such as 0.04 still shows as "0".
    if (rate == 0)
        return QString();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // A number as text shows no decimal when it has none: 12 and 12.3, never 12.0.
    const double tenths = roundEven(rate * 10);
    // Works in tenths, so the test for a decimal sees the rounded value: 12.34 gives 123 and
    // "12.3", while 12.04 gives 120 and "12".
    const QString number = std::fmod(tenths, 10) == 0 ? locale.toString(tenths / 10, 'f', 0)
                                                      : locale.toString(tenths / 10, 'f', 1);
    // Padded to ten characters, so "12" gets eight blanks before it and the unit keeps its place
    // in a fixed-width font.
    return number.rightJustified(10, QLatin1Char(' ')) + QStringLiteral(" kB/sec");
}

// Gives the Dutch text for a result code of the zip object: 500 to 529, 531 and 999. Another code
// gives an empty string, which oZip_Error takes as nothing to log, so a new code needs its text
// here to reach the log.
QString SessionProgress::ZipResultText(int code)
{
    switch (code) {
    case 500:
        return QStringLiteral("zipfile is leeg");
    case 501:
        return QStringLiteral("het is niet mogelijk in de zipfile te zoeken");
    case 502:
        return QStringLiteral("onverwachts het einde van het bestand bereikt");
    case 503:
        return QStringLiteral("het zip-bestand is niet aanwezig, of al geopend door een ander "
                              "applicatie");
    case 504:
        return QStringLiteral("het maken van een tijdelijk bestand is mislukt");
    case 505:
        return QStringLiteral("er is een fout opgetreden bij het lezen van de zipfile");
    case 506:
        return QStringLiteral("er is een fout opgetreden bij het aanmaken van een tijdelijk "
                              "bestand");
    case 507:
        return QStringLiteral("dr is een fout opgetreden bij het schrijven naar de zipfile");
    case 508:
        return QStringLiteral("er is een fout opgetreden bij het verplaatsen van het tijdelijke "
                              "bestand naar de uiteindelijke locatie");
    case 509:
        return QStringLiteral("niets te doen!");
    case 510:
        return QStringLiteral("de file wordt te groot voor deze schijf, kan hem niet updaten");
    case 511:
        return QStringLiteral("er is niet genoeg geheugen om deze zip actie te voltooien");
    case 512:
        return QStringLiteral("de opgegeven grootte voor de splits van deze zipfile is   te "
                              "klein");
    case 513:
        return QStringLiteral("Self-extractor binary kan niet gevonden worden");
    case 514:
        return QStringLiteral("er is een fout opgetreden bij het lezen van de Self-extractor "
                              "binary");
    case 515:
        return QStringLiteral("bestanden op meerder schijven kunnen niet ge-update worden");
    case 516:
        return QStringLiteral("kan geen nieuwe taak beginnen, vorige is nog niet afgerond");
    case 517:
        return QStringLiteral("abort commando gekregen bij het vragen om een nieuwe disk");
    case 518:
        return QStringLiteral("abort commando gekregen");
    case 519:
        return QStringLiteral("het opgegeven bestand is geen zip-file");
    case 520:
        return QStringLiteral("De string die gecomprimeerd moet worden (in geheugen) is niet "
                              "geinitialiseerd");
    case 521:
        return QStringLiteral("De array die gecomprimeerd moet worden (in geheugen) is niet "
                              "geinitialiseerd");
    case 522:
        return QStringLiteral("De dimensies van de array die gecomprimeerd moet worden (in "
                              "geheugen) zijn ongeldig");
    case 523:
        return QStringLiteral("De array die gecomprimeerd moet worden (in geheugen) is een "
                              "ongeldig formaat");
    case 524:
        return QStringLiteral("De array die gecomprimeerd moet worden (in geheugen) is niet "
                              "toegankelijk");
    case 525:
        return QStringLiteral("De gegevens die gecomprimeerd moet worden (in geheugen) zijn van "
                              "een ongeldig formaat");
    case 526:
        return QStringLiteral("Er zijn waarschuwingen gegenereerd");
    case 527:
        return QStringLiteral("er zijn bestanden overgeslagen omdat er problemen waren");
    case 528:
        return QStringLiteral("abort commando gekregen bij het melden dat de doel-schijf niet "
                              "leeg was");
    case 529:
        return QStringLiteral("verwijder opdracht gekregen zonder dat er een tijdelijk bestand "
                              "is gespecificeerd");
    case 531:
        return QStringLiteral("de self-extractor eigenschap is niet geldig");
    case 999:
        return QStringLiteral("er is een onbenoemde interne fout opgetreden bij het "
                              "zippen/unzippen");
    default:
        return QString();
    }
}

// ---- FTP events

void SessionProgress::oFtp_StateChanged(int state)
{
    // After an abort the status line keeps its text, whatever states the connection still passes
    // through.
    if (!m_session.AbortSession)
        m_view.SetStatus(clsFTP::SessionStateName(state));
}

void SessionProgress::oFtp_Message(const QString &text, int kind)
{
    // Kind 2 is logged as an error whatever its text. Of the other kinds, replies that begin with
    // "550 ", FTP's code for a file that is not available, are left out of the log.
    if (kind == 2)
        m_main.LogMsg(QStringLiteral("FTP: ") + text, modMain::Error);
    else if (!text.startsWith(QLatin1String("550 ")))
        m_main.LogMsg(QStringLiteral("FTP: ") + text, modMain::Information);
}

void SessionProgress::oFtp_DebugDirectoryListItem(const QString &text)
{
    m_main.LogMsg(QStringLiteral("FTP: ") + text, modMain::Information);
}

void SessionProgress::oFtp_Start(int action, const QString &text)
{
    if (!m_session.AbortSession) {
        // A directory list without a name of its own gets a fixed caption, so the field is not
        // blank while the list comes in.
        m_view.SetFileNo(action == clsFTP::ActionDirectoryList && text.isEmpty()
                             ? QStringLiteral("Bestandslijst")
                             : text);
        m_view.SetProgressAmount(QString(), true);
        // Puts out what an earlier transfer may have left lit, before the first progress event
        // arrives.
        MyBbarProgress(0);
        m_view.SetRate(QString());
    }
    m_view.Repaint();
}

void SessionProgress::oFtp_Complete(int, const QString &, bool)
{
    // Clears the same fields that oFtp_Start set, whether or not the transfer succeeded: the
    // outcome passed in is not looked at.
    if (!m_session.AbortSession) {
        m_view.SetFileNo(QString());
        m_view.SetRate(QString());
        m_view.SetProgressAmount(QString(), false);
        MyBbarProgress(0);
    }
    m_view.Repaint();
}

void SessionProgress::oFtp_Progress(int, const QString &, qint64 done, qint64 total, double rate,
                                    float percent)
{
    // A total below 1 gives no usable amount to show, so the texts and the bar keep their last
    // state.
    if (!m_session.AbortSession && total >= 1) {
        m_view.SetProgressAmount(AmountText(done, total), true);
        // The bar takes the percentage as reported; it is not worked out again from done and
        // total.
        MyBbarProgress(percent);
        m_view.SetRate(RateText(rate));
    }
    m_view.Repaint();
}

// ---- zip events

void SessionProgress::oZip_sMsg(const QString &text)
{
    m_main.LogMsg(QStringLiteral("ZIP: ") + text, modMain::Information);
}

void SessionProgress::oZip_Error(int, const QString &, int result)
{
    // The event's own text is not used; the message comes from the result code alone.
    const QString text = ZipResultText(result);
    if (!text.isEmpty())
        m_main.LogMsg(QStringLiteral("ZIP: ") + text, modMain::Error);
}

void SessionProgress::oZip_Progress(const QString &zipFile, const QString &fileProcessed,
                                    double percentTotal, double, int action)
{
    if (!m_session.AbortSession) {
        // With an action other than these two the status text stays, but the file name and the bar
        // still follow.
        if (action == clsZip::ActionZip)
            m_view.SetStatus(QStringLiteral("Inpakken ") + GetFileNamePart(fileProcessed));
        else if (action == clsZip::ActionUnzip)
            m_view.SetStatus(QStringLiteral("Uitpakken bestanden"));
        // The archive's name goes here, while the file being packed is named in the status text
        // above.
        m_view.SetFileName(GetFileNamePart(zipFile));
        MyBbarProgress(percentTotal);
    }
    m_view.Repaint();
}
