#pragma once

#include "client/transport/FtpFileList.h"
#include "client/transport/FtpReplyReader.h"
#include "platform/socket/FtpErrorInfo.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace net {
class Socket;
class TimeOutTimer;
} // namespace net

class FtpLocalFile;

// The client's asynchronous FTP client. Each operation sends its first command and returns; the
// server's replies drive the rest, and one completion signal with a status ends it. Failures are
// recorded in LastFtpError().
class clsFTPClient : public QObject
{
    Q_OBJECT

public:
    // The completion status of an operation.
    enum AsyncResultStatus { Succeeded = 0, Failed = 1, TimedOut = 2, Cancelled = 3 };

    // The running operation.
    enum Operation {
        NoOperation = 0,
        OpConnect = 1,
        OpGetCurrentDirectory = 2,
        OpSetCurrentDirectory = 3,
        OpCreateDirectory = 4,
        OpRemoveDirectory = 5,
        OpRenameFile = 6,
        OpDeleteFile = 7,
        OpDownloadFile = 8,
        OpUploadFile = 9,
        OpEnumFiles = 10,
        OpQuitSession = 11,
    };

    // The session states, numbered as the state events and the logs show them.
    enum SessionState {
        StateReady = 0,
        StateDisconnected = 1,
        StateConnecting = 2,
        StateConnected = 3,
        StateLoggingIn = 4,
        StateLoggedIn = 5,
        StateChangingFolder = 6,
        StateDeletingFile = 7,
        StateDeletingFolder = 8,
        StateCreatingFolder = 9,
        StateRenaming = 10,
        StateOpeningData = 11,
        StateDataReady = 12,
        StateListing = 13,
        StateListed = 14,
        StateDownloading = 15,
        StateDownloaded = 16,
        StateUploading = 17,
        StateUploaded = 18,
        StateClosing = 19,
    };

    explicit clsFTPClient(QObject *parent = nullptr);
    ~clsFTPClient() override;

    // The Dutch text of a session state.
    static QString SessionStateText(int state);

    void Connect();
    void SetCurrentDirectory(const QString &strDirectoryPath);
    void GetCurrentDirectory();
    void CreateDirectory(const QString &strDirectoryPath);
    void RemoveDirectory(const QString &strDirectoryPath);
    void DeleteFile(const QString &strFilePath);
    void RenameFile(const QString &strOldFileName, const QString &strNewFileName);
    void DownloadFile(const QString &strRemoteFilePath, const QString &strLocalFilePath,
                      bool OverWrite);
    void EnumFiles(const QString &sFilePattern);
    void UploadFile(const QString &strLocalFile, const QString &strRemoteFile,
                    qint64 lngStartPosition);
    void QuitSession();
    void CancelAsyncMethod();

    bool DataTransferInProgress() const;
    // An operation has begun and not yet ended. After a time-out, or a command that could not be
    // sent, its completion has been reported while it stays open for its owner to cancel.
    bool OperationOpen() const { return m_operation != NoOperation; }
    bool Busy() const { return m_state != StateReady && m_state != StateDisconnected; }
    // The entries of the last listing; nothing after a listing that could not be read.
    const std::optional<FtpFileList> &CurrentDirectoryFiles() const { return m_files; }
    QString CurrentDirectoryListing() const { return m_directoryListing; }
    QString CurrentDirectory() const { return m_currentDirectory; }
    // Gives the text of the last multi-line reply once, then empties it.
    QString FtpServerMessage();

    QString FtpServer() const { return m_server; }
    void setFtpServer(const QString &value) { m_server = value; }
    QString Password() const { return m_password; }
    void setPassword(const QString &value) { m_password = value; }
    QString UserName() const { return m_userName; }
    void setUserName(const QString &value) { m_userName = value; }
    // The password of an anonymous log-in (with an empty UserName).
    QString AnonymousPassword() const { return m_anonymousPassword; }
    void setAnonymousPassword(const QString &value) { m_anonymousPassword = value; }
    bool PassiveMode() const { return m_passive; }
    void setPassiveMode(bool value) { m_passive = value; }
    int SendBufferLenght() const { return m_sendBufferLength; }
    // 512 to 8192; anything else is refused with error 380 and the old value stays.
    std::optional<FtpErrorInfo> setSendBufferLenght(int value);
    int RemotePort() const { return m_remotePort; }
    // 1 to 65535; anything else stores 21.
    void setRemotePort(int value);
    // 0: transfers in "TYPE A"; anything else "TYPE I".
    int TransferMode() const { return m_transferMode; }
    void setTransferMode(int value) { m_transferMode = value; }
    int TimeOut() const;
    void setTimeOut(int intSeconds);
    SessionState FtpSessionState() const { return m_state; }
    QString LastServerResponse() const { return m_lastServerResponse; }
    const FtpErrorInfo &LastFtpError() const { return m_lastError; }

signals:
    void OnConnect(int AsyncResultStatus);
    void OnCreateDirectory(int AsyncResultStatus);
    void OnDeleteFile(int AsyncResultStatus);
    void OnGetCurrentDirectory(int AsyncResultStatus);
    void OnSetCurrentDirectory(int AsyncResultStatus);
    void OnRemoveDirectory(int AsyncResultStatus);
    void OnRenameFile(int AsyncResultStatus);
    void OnDownloadFile(int AsyncResultStatus);
    void OnUploadFile(int AsyncResultStatus);
    void OnEnumFiles(int AsyncResultStatus);
    void OnDataTransferProgress(qint64 lngBytesTransferred);
    // MessageType 0: a command sent; 1: a reply up to 399; 2: a reply of 400 or more.
    void SessionProtocolMessage(const QString &strMessage, int MessageType);
    void OnStateChange(int SessionState);
    void OnQuitSession(int AsyncResultStatus);

private:
    using Reply = FtpReplyReader::Reply;

    bool refuseWhileBusy(const QString &operation);
    bool refuseArgument(const QString &operation, std::initializer_list<QString> arguments);
    void startCommand(const QString &name, int operation, const QString &command,
                      const QString &argument);
    void BeginOperation(int operation);
    void EndOperation(bool succeeded = true);
    void setState(SessionState state);
    bool SendFtpCommand(const QString &command, const QString &argument = QString());
    void transmit(const QString &command, const QString &argument);
    bool takeLateReply(const Reply &reply);
    void setError(int number, const QString &description, const QString &source,
                  const QString &procedure);
    void RaiseFtpError(int replyCode);
    void raiseCompletion(int operation, int status);
    void SetFtpError(const QString &procedure, const FtpErrorInfo &failure);
    void failTransfer(const QString &procedure, const FtpErrorInfo &failure);
    void giveUpDownload(const FtpErrorInfo &failure);
    void endGivenUpDownload();
    void CloseControlConnection();
    void CloseDataConnection();
    void CloseLocalFile();
    bool GetDirFromResponse(const QString &reply);

    void controlConnected();
    void controlDataArrival();
    void controlClosed();
    void controlError(int number, const QString &description, const QString &source);
    void timedOut();
    std::optional<Reply> takeReply(FtpErrorInfo &fault);
    void dispatch(const Reply &reply);
    void dispatchLogIn(const Reply &reply);
    void dispatchCommand(const Reply &reply);
    void dispatchTransfer(const Reply &reply);

    void dataConnected();
    void dataConnectionRequest(int requestId);
    void dataArrival();
    void dataClosed();
    void dataSendComplete();
    void dataError(int number, const QString &description, const QString &source);
    void EstablishPasvDataConnection(const QString &reply);
    void SendPORTCommand();
    int GetFreePort();
    void startTransferCommand();
    bool OpenLocalFile();
    bool OpenLocalFileForUpload();
    void startUploadIfReady();
    void UploadData();
    void endSignal();
    void ProcessOnDownloadFileEvent();
    void ProcessOnEnumFilesEvent();

    net::Socket *m_objControlSocket;
    net::Socket *m_objDataSocket;
    net::TimeOutTimer *m_objTimeOut;
    FtpErrorInfo m_lastError;
    int m_operation = NoOperation;
    // What arrived since the last command and is not yet a whole reply.
    QByteArray m_replyBuffer;
    QString m_lastCommand;
    quint64 m_commandsSent = 0;
    QString m_server;
    int m_remotePort = 21;
    QString m_userName;
    QString m_password;
    QString m_anonymousPassword;
    bool m_passive = false;
    int m_transferMode = 1;
    int m_sendBufferLength = 1460;
    SessionState m_state = StateDisconnected;
    QString m_currentDirectory;
    QString m_serverMessage;
    QString m_lastServerResponse;

    QString m_remoteFile;
    QString m_localFile;
    bool m_overwrite = false;
    std::unique_ptr<FtpLocalFile> m_file;
    qint64 m_bytesReceived = 0;
    qint64 m_uploadPosition = 0;
    qint64 m_uploadStart = 0;
    qint64 m_uploadLength = 0;
    QByteArray m_uploadBlock;
    bool m_uploadAccepted = false;
    bool m_uploadAnswered = false;
    bool m_uploadSending = false;
    QString m_newName;
    QString m_listingMask;
    QString m_listingText;
    QString m_directoryListing;
    std::optional<FtpFileList> m_files;
    bool m_dataClosed = false;
    int m_lastLocalPort = 0;
    // The download failed here while the server was still sending.
    bool m_transferGivenUp = false;
    // The last command sent still waits for its final reply.
    bool m_awaitingReply = false;
    // Final replies the server still owes to commands of operations that have ended; the next
    // command waits for them, as their answers would otherwise be taken for its own.
    int m_lateReplies = 0;
    std::optional<std::pair<QString, QString>> m_heldCommand;
};
