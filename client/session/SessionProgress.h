#pragma once

#include <QRect>
#include <QString>

class SessionView;
class modMain;
struct FtpErrorInfo;
struct SessionState;

// The display side of a session: turns the events of the FTP session object and the zip
// wrapper into the window's texts, log lines and its progress bar of 101 segments. While the
// session is being aborted the window keeps the texts of the quit.
class SessionProgress
{
public:
    static constexpr int Segments = 101;

    SessionProgress(modMain &main, const SessionState &session, SessionView &view);

    // Builds a fresh bar, every segment hidden.
    void initpbar();
    // Exactly the first n segments visible, n the value rounded (a half to the even number),
    // held to 0 to 101.
    void MyBbarProgress(double value);
    int LastBarSegment() const { return m_lastSegment; }

    void oFtp_StateChanged(int state);
    void oFtp_Message(const QString &text, int kind);
    void oFtp_DebugDirectoryListItem(const QString &text);
    void oFtp_Start(int action, const QString &text);
    void oFtp_Complete(int action, const QString &text, bool success);
    void oFtp_Progress(int action, const QString &text, qint64 done, qint64 total, double rate,
                       float percent);
    void oZip_sMsg(const QString &text);
    void oZip_Error(int action, const QString &description, int result);
    void oZip_Progress(const QString &zipFile, const QString &fileProcessed, double percentTotal,
                       double percentThisFile, int action);

    // Where segment index lies inside the bar's frame, in twips.
    static QRect SegmentPlace(const QRect &frame, int index);
    // "1,234.5 / 2,048.0 kB" in the system's number format.
    static QString AmountText(qint64 done, qint64 total);
    // The rate to one decimal, right-aligned in ten characters, and " kB/sec"; empty for 0.
    static QString RateText(double rate);
    // The text logged for a zip result code; empty for codes that are not logged.
    static QString ZipResultText(int code);

private:
    modMain &m_main;
    const SessionState &m_session;
    SessionView &m_view;
    int m_lastSegment = 0;
};
