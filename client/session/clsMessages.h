#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class clsZip;
class modMain;
struct SessionState;

// The session's message files: request files in the task folder packed into message archives
// in the out box before the connection, and after it the owner archives and message archives
// of the inbox unpacked and delivered to the owners' folders.
class clsMessages
{
public:
    // Shows "Bestand n van N" (or nothing) in the session window's file counter.
    using FileCounter = std::function<void(const QString &text)>;

    clsMessages(modMain &main, SessionState &session, clsZip &zip);

    void setFileCounter(FileCounter counter) { m_counter = std::move(counter); }

    void ProcessOutBox();
    void ProcessInBox();

    // How a message's archive went into the temp folder: whole, or not and why (the reason may
    // be empty).
    struct Unpacked
    {
        bool complete = true;
        QString error;
    };
    // Delivers the message unpacked in the temp folder to the owners its header names; its
    // archive goes once every file has arrived.
    void DeliverUnpacked(const QString &archive, const QString &tempFolder,
                         const Unpacked &unpacked);

private:
    struct Request
    {
        QStringList recipients;
        QString subject;
        QStringList attachments; // file name, with " = " and the owner word when given
        // The plain files of the folders the lines name, listed once while nothing is written.
        std::map<QString, QStringList> listings;
    };

    void PackRequest(const QString &requestPath, const QStringList &lines);
    void AttachReferences(const QString &requestPath, const QString &line, Request &request);
    // The base name + ".zip", or + "-2.zip", "-3.zip"... when that is taken in the out box.
    QString FreeArchiveName(const QString &baseName) const;
    QByteArray Header(const QString &baseName, const Request &request) const;
    void RejectRequest(const QString &requestPath, const char *reason, const char *entry);
    void UnpackOwnerArchives();
    void DeliverMessages();
    void DeliverMessage(const QString &archive, const QString &tempFolder);
    void ShowCounter(const QString &text);
    void ShowCounter(qsizetype index, qsizetype count);
    void InboxError(const QString &description);

    modMain &m_main;
    SessionState &m_session;
    clsZip &m_zip;
    FileCounter m_counter;
};
