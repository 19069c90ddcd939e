/*
 * Runs the FTP protocol as a state machine over a control socket, a data socket and a reply timer,
 * without blocking. An operation checks its arguments, marks itself in m_operation and sends its
 * first command; from then on controlDataArrival() cuts the incoming bytes into replies and
 * dispatch() picks the next step from m_operation and m_lastCommand. Transfers add a local file
 * and the data socket's signals. One operation is tracked at a time; its outcome goes out as a
 * completion signal, with the reason for a failure in m_lastError. Replies still owed to an ended
 * operation are counted, so that a later command does not take them for its own.
 */
#include "client/transport/clsFTPClient.h"

#include "client/transport/FtpListingParser.h"
#include "client/transport/FtpLocalFile.h"
#include "client/transport/FtpReplyReader.h"
#include "platform/socket/Socket.h"
#include "platform/socket/TimeOutTimer.h"
#include "platform/text/Cp1252.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>
#include <iterator>
#include <map>

namespace {

const QString kSource = QStringLiteral("clsFTPClient");
const QString kBusyText =
    QStringLiteral("Waiting fot the server response on the previous command.");
const QString kInvalidCall = QStringLiteral("Invalid procedure call or argument");
const QString kInvalidValue = QStringLiteral("Invalid property value.");
const QString kNoDirectory =
    QStringLiteral("Cannot retrieve the current directory path. Unexpected server response.");

// Numbers of this client's own failures of the server's replies.
constexpr int kBadPassiveReply = 16004;
// Serves both a command sent while the control socket is not connected and an operation cut off
// because the server closed that socket.
constexpr int kNotConnected = 16008;

QString refusalText(const QString &operation)
{
    return QStringLiteral("Cannot execute the ") + operation + QStringLiteral(" method. ");
}

// The first sentences of the standard's texts for the codes that refuse an operation.
QString replyDescription(int code)
{
    // Codes that are not listed give an empty description; the number in the error still tells
    // them apart, since RaiseFtpError() adds the reply code to 16000.
    static const std::map<int, const char *> texts = {
        {120, "Service ready in nnn minutes."},
        {332, "Need account for login."},
        {350, "Requested file action pending further information."},
        {421, "Service not available, closing control connection."},
        {425, "Can 't open data connection."},
        {426, "Connection closed; transfer aborted."},
        {450, "Requested file action not taken."},
        {451, "Requested action aborted: local error in processing."},
        {452, "Requested action not taken."},
        {500, "Syntax error, command unrecognized."},
        {501, "Syntax error in parameters or arguments."},
        {502, "Command not implemented."},
        {503, "Bad sequence of commands."},
        {504, "Command not implemented for that parameter."},
        {530, "Not logged in."},
        {532, "Need account for storing files."},
        {550, "Requested action not taken."},
        {551, "Requested action aborted: page type unknown."},
        {552, "Requested file action aborted."},
        {553, "Requested action not taken."},
    };
    const auto it = texts.find(code);
    return it == texts.end() ? QString() : QString::fromLatin1(it->second);
}

// A carriage return or line feed ends an FTP command line, so an argument holding one would make
// the server read its remainder as another command. The null character is refused along with them.
bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(0));
}

} // namespace

// The sockets and the timer are children of this object, so QObject deletes them. All protocol
// progress comes in through the connections made here; the operations themselves just send a first
// command.
clsFTPClient::clsFTPClient(QObject *parent)
    : QObject(parent), m_objControlSocket(new net::Socket(this)),
      m_objDataSocket(new net::Socket(this)), m_objTimeOut(new net::TimeOutTimer(this))
{
    // The interval is in seconds, as the parameter of setTimeOut() says: without another setting a
    // wait lasts a minute.
    m_objTimeOut->setInterval(60);
    connect(m_objControlSocket, &net::Socket::connected, this, &clsFTPClient::controlConnected);
    connect(m_objControlSocket, &net::Socket::dataArrival, this, &clsFTPClient::controlDataArrival);
    connect(m_objControlSocket, &net::Socket::closed, this, &clsFTPClient::controlClosed);
    connect(m_objControlSocket, &net::Socket::error, this, &clsFTPClient::controlError);
    connect(m_objDataSocket, &net::Socket::connected, this, &clsFTPClient::dataConnected);
    connect(m_objDataSocket, &net::Socket::connectionRequest, this,
            &clsFTPClient::dataConnectionRequest);
    connect(m_objDataSocket, &net::Socket::dataArrival, this, &clsFTPClient::dataArrival);
    connect(m_objDataSocket, &net::Socket::closed, this, &clsFTPClient::dataClosed);
    connect(m_objDataSocket, &net::Socket::sendComplete, this, &clsFTPClient::dataSendComplete);
    connect(m_objDataSocket, &net::Socket::error, this, &clsFTPClient::dataError);
    connect(m_objTimeOut, &net::TimeOutTimer::timeOut, this, &clsFTPClient::timedOut);
}

clsFTPClient::~clsFTPClient()
{
    // The children outlive this destructor's body, so the timer is stopped before the members its
    // handler uses are gone.
    m_objTimeOut->stop();
}

QString clsFTPClient::SessionStateText(int state)
{
    // The index is the session state's number, so the order must follow the SessionState values.
    // The table covers 0 to 19; state 20 falls through to "Onbekende status (20)".
    static const char *const texts[] = {
        "Gereed.",
        "Verbinding gesloten.",
        "Verbinding maken...",
        "Verbinding gereed.",
        "Controleren gebruikersnaam en wachtwoord...",
        "U bent ingelogd.",
        "Directory openen...",
        "Bestand verwijderen...",
        "Directory verwijderen...",
        "Directory maken...",
        "Bestand hernoemen...",
        "Data verbinding maken...",
        "Data verbinding gereed.",
        "Directory inhoud ophalen...",
        "Directory inhoud gereed.",
        "Bezig met ophalen bestand...",
        "Bestand opgehaald.",
        "Bezig met verzenden bestand...",
        "Bestand verzonden.",
        "Verbinding sluiten...",
    };
    if (state >= 0 && state < static_cast<int>(std::size(texts)))
        return QString::fromLatin1(texts[state]);
    return QStringLiteral("Onbekende status (") + QString::number(state) + QLatin1Char(')');
}

// ---- properties

bool clsFTPClient::DataTransferInProgress() const
{
    // These three operations are the ones that use the data connection; dataConnectionRequest()
    // relies on this test to turn away a connection that no transfer is waiting for.
    return m_operation == OpDownloadFile || m_operation == OpUploadFile ||
           m_operation == OpEnumFiles;
}

QString clsFTPClient::FtpServerMessage()
{
    QString message;
    // Swapping hands the text over and empties the member, so a second call returns nothing until
    // another reply with a message has come.
    message.swap(m_serverMessage);
    return message;
}

std::optional<FtpErrorInfo> clsFTPClient::setSendBufferLenght(int value)
{
    // Both bounds are accepted. A refusal is returned to the caller, not put in m_lastError, and
    // the previous length stays in force.
    if (value < 512 || value > 8192) {
        return FtpErrorInfo{380, kInvalidValue, QStringLiteral("clsFTPClient.SendBufferLenght"),
                            QStringLiteral("SendBufferLenght")};
    }
    m_sendBufferLength = value;
    return std::nullopt;
}

void clsFTPClient::setRemotePort(int value)
{
    m_remotePort = value >= 1 && value <= 65535 ? value : 21;
}

int clsFTPClient::TimeOut() const
{
    return m_objTimeOut->interval();
}

void clsFTPClient::setTimeOut(int intSeconds)
{
    m_objTimeOut->setInterval(intSeconds);
}

// ---- operations

bool clsFTPClient::refuseWhileBusy(const QString &operation)
{
    // A refused call starts nothing and emits no completion: the reason is found in m_lastError as
    // soon as the call returns. The operation that is running goes on undisturbed.
    if (m_operation == NoOperation)
        return false;
    setError(16007, refusalText(operation) + kBusyText, QStringLiteral("clsFTPClient.") + operation,
             operation);
    return true;
}

// An empty argument, or one that would end the command line early, is refused.
bool clsFTPClient::refuseArgument(const QString &operation,
                                  std::initializer_list<QString> arguments)
{
    for (const QString &argument : arguments) {
        // As with a busy refusal there is no completion signal, just error 5 in m_lastError, so a
        // caller that waits for a completion must look there first.
        if (argument.isEmpty() || hasLineBreak(argument)) {
            setError(5, kInvalidCall, QStringLiteral("clsFTPClient.") + operation, operation);
            return true;
        }
    }
    return false;
}

void clsFTPClient::Connect()
{
    // The server name must be filled; the user name and passwords may be empty but not hold a line
    // break. These checks come before any state changes, so a refused call leaves the session as
    // it was.
    if (m_server.isEmpty() || hasLineBreak(m_server) || hasLineBreak(m_userName) ||
        hasLineBreak(m_password) || hasLineBreak(m_anonymousPassword)) {
        setError(380, kInvalidValue, QStringLiteral("clsFTPClient.Connect"),
                 QStringLiteral("Connect"));
        return;
    }
    // The control connection speaks Windows-1252: anything else would reach the server altered.
    const QString unsendable =
        !cp1252::canEncode(m_userName) ? QStringLiteral("De gebruikersnaam")
        : !cp1252::canEncode(m_userName.isEmpty() ? m_anonymousPassword : m_password)
            ? QStringLiteral("Het wachtwoord")
            : QString();
    // The password tested above is the one that will really be sent: with an empty user name that
    // is the anonymous password, although it is copied into m_password further down.
    if (!unsendable.isEmpty()) {
        setError(380,
                 unsendable + QStringLiteral(" bevat een teken dat niet naar de server "
                                             "verzonden kan worden."),
                 QStringLiteral("clsFTPClient.Connect"), QStringLiteral("Connect"));
        return;
    }
    // The anonymous values replace the stored ones, so a later Connect() finds a user name that is
    // no longer empty.
    if (m_userName.isEmpty()) {
        m_userName = QStringLiteral("anonymous");
        m_password = m_anonymousPassword;
    }
    setState(StateConnecting);
    // An empty last command is how dispatchLogIn() recognises the server's greeting, the one reply
    // that no command asked for.
    m_lastCommand.clear();
    m_replyBuffer.clear();
    // A new connection owes nothing but its greeting.
    m_awaitingReply = true;
    // Counts and held commands belong to the previous connection. Left standing, a count of 1
    // would swallow the new greeting as a late reply and the log-in would stall until the
    // time-out.
    m_lateReplies = 0;
    m_heldCommand.reset();
    BeginOperation(OpConnect);
    m_objControlSocket->connectToHost(m_server, m_remotePort);
}

void clsFTPClient::SetCurrentDirectory(const QString &strDirectoryPath)
{
    startCommand(QStringLiteral("SetCurrentDirectory"), OpSetCurrentDirectory,
                 QStringLiteral("CWD"), strDirectoryPath);
}

// The operations that are one command with one argument.
void clsFTPClient::startCommand(const QString &name, int operation, const QString &command,
                                const QString &argument)
{
    // Both checks must come before BeginOperation(), which would overwrite the code of a running
    // operation and clear its error.
    if (refuseWhileBusy(name) || refuseArgument(name, {argument}))
        return;
    BeginOperation(operation);
    SendFtpCommand(command, argument);
}

void clsFTPClient::GetCurrentDirectory()
{
    if (refuseWhileBusy(QStringLiteral("GetCurrentDirectory")))
        return;
    BeginOperation(OpGetCurrentDirectory);
    SendFtpCommand(QStringLiteral("PWD"));
}

void clsFTPClient::CreateDirectory(const QString &strDirectoryPath)
{
    startCommand(QStringLiteral("CreateDirectory"), OpCreateDirectory, QStringLiteral("MKD"),
                 strDirectoryPath);
}

void clsFTPClient::RemoveDirectory(const QString &strDirectoryPath)
{
    startCommand(QStringLiteral("RemoveDirectory"), OpRemoveDirectory, QStringLiteral("RMD"),
                 strDirectoryPath);
}

void clsFTPClient::DeleteFile(const QString &strFilePath)
{
    startCommand(QStringLiteral("DeleteFile"), OpDeleteFile, QStringLiteral("DELE"), strFilePath);
}

void clsFTPClient::RenameFile(const QString &strOldFileName, const QString &strNewFileName)
{
    const QString name = QStringLiteral("RenameFile");
    if (refuseWhileBusy(name) || refuseArgument(name, {strOldFileName, strNewFileName}))
        return;
    // Kept until the server answers RNFR with 350, when dispatchCommand() sends it with RNTO.
    m_newName = strNewFileName;
    BeginOperation(OpRenameFile);
    SendFtpCommand(QStringLiteral("RNFR"), strOldFileName);
}

void clsFTPClient::DownloadFile(const QString &strRemoteFilePath, const QString &strLocalFilePath,
                                bool OverWrite)
{
    const QString name = QStringLiteral("DownloadFile");
    if (refuseWhileBusy(name) || refuseArgument(name, {strRemoteFilePath, strLocalFilePath}))
        return;
    m_remoteFile = strRemoteFilePath;
    m_localFile = strLocalFilePath;
    m_overwrite = OverWrite;
    m_bytesReceived = 0;
    // This flag marks the first of the two signals that end a download. A value left from an
    // earlier transfer would end this one after a single signal.
    m_dataClosed = false;
    // Just the transfer type is sent here. dispatchTransfer() carries on from its reply: PASV or
    // PORT, then REST if part of the file exists already, then RETR.
    BeginOperation(OpDownloadFile);
    SendFtpCommand(QStringLiteral("TYPE"),
                   m_transferMode == 0 ? QStringLiteral("A") : QStringLiteral("I"));
}

void clsFTPClient::EnumFiles(const QString &sFilePattern)
{
    const QString name = QStringLiteral("EnumFiles");
    if (refuseWhileBusy(name))
        return;
    // refuseArgument() is not used here because an empty pattern is allowed: it asks for the whole
    // folder.
    if (hasLineBreak(sFilePattern)) {
        setError(5, kInvalidCall, QStringLiteral("clsFTPClient.") + name, name);
        return;
    }
    // These patterns all mean the whole folder and are sent as a bare LIST; a pattern such as
    // "*.txt" goes along as the argument of LIST.
    const bool everything = sFilePattern == QLatin1String("*") ||
                            sFilePattern == QLatin1String(".") ||
                            sFilePattern == QLatin1String("*.*");
    m_listingMask = everything ? QString() : sFilePattern;
    m_listingText.clear();
    m_dataClosed = false;
    BeginOperation(OpEnumFiles);
    // A listing is text, so it is fetched as type A whatever m_transferMode says.
    SendFtpCommand(QStringLiteral("TYPE"), QStringLiteral("A"));
}

void clsFTPClient::UploadFile(const QString &strLocalFile, const QString &strRemoteFile,
                              qint64 lngStartPosition)
{
    const QString name = QStringLiteral("UploadFile");
    if (refuseWhileBusy(name) || refuseArgument(name, {strLocalFile, strRemoteFile}))
        return;
    m_remoteFile = strRemoteFile;
    m_localFile = strLocalFile;
    // A negative start counts as 0, which sends the whole file and no REST.
    m_uploadStart = lngStartPosition < 0 ? 0 : lngStartPosition;
    m_uploadBlock = QByteArray(m_sendBufferLength, Qt::Uninitialized);
    // These three flags let startUploadIfReady() start the sending once; a value left from an
    // earlier upload would start it too soon or not at all.
    m_uploadAccepted = m_uploadAnswered = m_uploadSending = false;
    BeginOperation(OpUploadFile);
    SendFtpCommand(QStringLiteral("TYPE"),
                   m_transferMode == 0 ? QStringLiteral("A") : QStringLiteral("I"));
}

void clsFTPClient::QuitSession()
{
    if (refuseWhileBusy(QStringLiteral("QuitSession")))
        return;
    BeginOperation(OpQuitSession);
    SendFtpCommand(QStringLiteral("QUIT"));
}

// Ends the running operation from outside and reports it as Cancelled, except for a quit, which
// ends without a signal. A cancelled log-in closes the control connection; after other operations
// it stays open, and a reply still due is counted as late.
void clsFTPClient::CancelAsyncMethod()
{
    // EndOperation() resets m_operation, so the code is saved first to choose the clean-up and the
    // signal.
    const int operation = m_operation;
    EndOperation(false);
    switch (operation) {
    case OpConnect:
        m_objControlSocket->close();
        break;
    case OpDownloadFile:
    case OpUploadFile:
        CloseDataConnection();
        CloseLocalFile();
        break;
    case OpEnumFiles:
        m_listingText.clear();
        CloseDataConnection();
        break;
    default:
        break;
    }
    m_dataClosed = false;
    // The signal comes last, when files and connections are released, so its receiver may start
    // the next operation straight away.
    if (operation != NoOperation && operation != OpQuitSession)
        raiseCompletion(operation, Cancelled);
}

// ---- operation bookkeeping

void clsFTPClient::BeginOperation(int operation)
{
    // The error is cleared at the start and not at the end, so m_lastError still tells why the
    // previous operation failed until another begins.
    m_lastError.clear();
    m_operation = operation;
    m_objTimeOut->start();
}

// Frees the client for the next operation but emits no completion; callers save m_operation
// beforehand and raise the signal themselves. m_lastError is left as it is.
void clsFTPClient::EndOperation(bool succeeded)
{
    m_objTimeOut->stop();
    // A failed log-in leaves no usable session. After other operations the session goes back to
    // ready, unless it was disconnected already; callers that lose the connection must therefore
    // set StateDisconnected after this call.
    if (m_operation == OpConnect && !succeeded)
        m_state = StateDisconnected;
    else if (m_state != StateDisconnected)
        m_state = StateReady;
    m_operation = NoOperation;
    m_transferGivenUp = false;
    m_heldCommand.reset();
    // A command whose final reply is still due adds one to the count. Example: a LIST cancelled
    // after its 150 leaves m_awaitingReply true, so the count becomes 1 and the closing 226 or 426
    // is not taken as the answer to the next command. A command that was still held was not sent
    // and adds nothing.
    if (std::exchange(m_awaitingReply, false))
        ++m_lateReplies;
    emit OnStateChange(m_state);
}

void clsFTPClient::setState(SessionState state)
{
    m_state = state;
    emit OnStateChange(state);
}

bool clsFTPClient::SendFtpCommand(const QString &command, const QString &argument)
{
    // This failure reports a completion but leaves m_operation set, so further operations are
    // refused as busy until something ends it, such as CancelAsyncMethod().
    if (m_objControlSocket->state() != net::Socket::Connected) {
        setError(kNotConnected, QStringLiteral("The connection is not established."),
                 QStringLiteral("clsFTPClient.SendFtpCommand"), QStringLiteral("SendFtpCommand"));
        raiseCompletion(m_operation, Failed);
        return false;
    }
    // The operations refuse such arguments already; nothing may end a command line early.
    if (hasLineBreak(argument)) {
        setError(5, kInvalidCall, QStringLiteral("clsFTPClient.SendFtpCommand"),
                 QStringLiteral("SendFtpCommand"));
        raiseCompletion(m_operation, Failed);
        return false;
    }
    // The command word alone decides which state is shown. Commands that prepare a transfer, such
    // as TYPE and PASV, show the state of the transfer they belong to.
    const QString word = command.toUpper();
    SessionState state = StateReady;
    if (word == QLatin1String("USER") || word == QLatin1String("PASS"))
        state = StateLoggingIn;
    else if (word == QLatin1String("CWD"))
        state = StateChangingFolder;
    else if (word == QLatin1String("LIST") || word == QLatin1String("PWD"))
        state = StateListing;
    else if (word == QLatin1String("MKD"))
        state = StateCreatingFolder;
    else if (word == QLatin1String("DELE"))
        state = StateDeletingFile;
    else if (word == QLatin1String("RETR"))
        state = StateDownloading;
    else if (word == QLatin1String("RMD"))
        state = StateDeletingFolder;
    else if (word == QLatin1String("RNFR"))
        state = StateRenaming;
    else if (word == QLatin1String("STOR"))
        state = StateUploading;
    else if (word == QLatin1String("QUIT"))
        state = StateClosing;
    else if (word == QLatin1String("TYPE") || word == QLatin1String("PASV") ||
             word == QLatin1String("PORT") || word == QLatin1String("REST"))
        state = m_operation == OpDownloadFile ? StateDownloading
                : m_operation == OpUploadFile ? StateUploading
                : m_operation == OpEnumFiles  ? StateListing
                                              : StateReady;
    setState(state);

    // Set even when the command is held back: the dispatchers match a reply to this word, and no
    // reply reaches them before the late ones have been taken.
    m_lastCommand = command;
    // QUIT need not wait: its 221 is told apart from anything an ended transfer still owes, and a
    // server that stalled mid-transfer owes a reply it will never send.
    if (m_lateReplies > 0 && word != QLatin1String("QUIT"))
        m_heldCommand.emplace(command, argument);
    else
        transmit(command, argument);
    return true;
}

void clsFTPClient::transmit(const QString &command, const QString &argument)
{
    // Bytes left from before this command cannot be its answer. Because the buffer is emptied
    // here, controlDataArrival() must stop its loop as soon as m_commandsSent has changed.
    m_replyBuffer.clear();
    ++m_commandsSent;
    // Stays true until a reply of 200 or above arrives. A 1xx reply is preliminary and does not
    // settle the command.
    m_awaitingReply = true;
    m_objControlSocket->sendData(argument.isEmpty() ? command + QStringLiteral("\r\n")
                                                    : command + QLatin1Char(' ') + argument +
                                                          QStringLiteral("\r\n"));
    // Listeners get the command as it was sent, except for PASS, whose argument is replaced so
    // that the password does not end up in a protocol log.
    emit SessionProtocolMessage(command.toUpper() == QLatin1String("PASS")
                                    ? command + QStringLiteral(" (hidden)")
                                    : command + QLatin1Char(' ') + argument,
                                0);
}

// A reply the server owed to an ended operation is only reported; once the last has come, the
// command that waited for it goes out. A 421 is news for whatever runs now, a 221 the answer to
// QUIT.
bool clsFTPClient::takeLateReply(const Reply &reply)
{
    if (m_lateReplies == 0)
        return false;
    // Both codes speak about the whole connection, so they are passed on to the running operation.
    // Nothing owed earlier is waited for any more, and a held command is dropped.
    if (reply.code == 421 || reply.code == 221) {
        m_lateReplies = 0;
        m_heldCommand.reset();
        return false;
    }
    // A 1xx reply leaves the count alone because a final one follows it. With a count of 1, a late
    // 150 followed by a 226 brings it to 0 at the 226.
    if (reply.code >= 200)
        --m_lateReplies;
    if (m_lateReplies == 0 && m_heldCommand) {
        // The held command is moved out before it is sent, so it cannot go out twice.
        const auto [command, argument] = *std::exchange(m_heldCommand, std::nullopt);
        transmit(command, argument);
    }
    // True means the reply is used up and must not be dispatched.
    return true;
}

void clsFTPClient::setError(int number, const QString &description, const QString &source,
                            const QString &procedure)
{
    m_lastError = FtpErrorInfo{number, description, source, procedure};
}

void clsFTPClient::RaiseFtpError(int replyCode)
{
    // The operation is ended before its completion is raised, so a receiver may start the next one
    // from within the signal. The reply code is added to 16000: a 550 becomes error 16550.
    const int operation = m_operation;
    EndOperation(false);
    setError(16000 + replyCode, replyDescription(replyCode), kSource,
             QStringLiteral("RaiseFtpError"));
    raiseCompletion(operation, Failed);
}

void clsFTPClient::raiseCompletion(int operation, int status)
{
    // An operation needs its case here to report an end; a code without one, NoOperation included,
    // passes silently.
    switch (operation) {
    case OpConnect:
        emit OnConnect(status);
        break;
    case OpGetCurrentDirectory:
        emit OnGetCurrentDirectory(status);
        break;
    case OpSetCurrentDirectory:
        emit OnSetCurrentDirectory(status);
        break;
    case OpCreateDirectory:
        emit OnCreateDirectory(status);
        break;
    case OpRemoveDirectory:
        emit OnRemoveDirectory(status);
        break;
    case OpRenameFile:
        emit OnRenameFile(status);
        break;
    case OpDeleteFile:
        emit OnDeleteFile(status);
        break;
    case OpDownloadFile:
        emit OnDownloadFile(status);
        break;
    case OpUploadFile:
        emit OnUploadFile(status);
        break;
    case OpEnumFiles:
        emit OnEnumFiles(status);
        break;
    case OpQuitSession:
        emit OnQuitSession(status);
        break;
    default:
        break;
    }
}

// Reports a failure without ending the operation: m_operation, the timer and the sockets stay as
// they are until the receiver cancels. failTransfer() is the variant that cleans up as well.
void clsFTPClient::SetFtpError(const QString &procedure, const FtpErrorInfo &failure)
{
    m_lastError = failure;
    m_lastError.procedure = procedure;
    raiseCompletion(m_operation, Failed);
}

// A failure inside a handler of the transfer: the operation ends, with its files and connection.
void clsFTPClient::failTransfer(const QString &procedure, const FtpErrorInfo &failure)
{
    // Saved because EndOperation() resets it. If the failure comes in the middle of a STOR, the
    // final reply to that STOR is still due and EndOperation() counts it as late.
    const int operation = m_operation;
    CloseLocalFile();
    CloseDataConnection();
    m_listingText.clear();
    m_dataClosed = false;
    EndOperation(false);
    m_lastError = failure;
    m_lastError.procedure = procedure;
    raiseCompletion(operation, Failed);
}

// The disk refused what arrived: the rest is read and dropped, and the download fails once the
// server has ended the transfer, so that no answer of its is taken for one to a later command.
void clsFTPClient::giveUpDownload(const FtpErrorInfo &failure)
{
    // Without a file, dataArrival() still empties the socket but drops the bytes. The operation
    // stays current, so its time-out keeps running while the server finishes.
    m_file.reset();
    m_lastError = failure;
    m_lastError.procedure = QStringLiteral("m_objDataSocket_OnDataArrival");
    m_transferGivenUp = true;
}

void clsFTPClient::endGivenUpDownload()
{
    // m_lastError still holds the disk's refusal from giveUpDownload(); none of these steps sets
    // or clears it.
    CloseLocalFile();
    CloseDataConnection();
    m_dataClosed = false;
    EndOperation(false);
    raiseCompletion(OpDownloadFile, Failed);
}

void clsFTPClient::CloseControlConnection()
{
    // The operation ends here without a completion, so callers save its code first and raise the
    // signal afterwards.
    if (m_operation != NoOperation)
        EndOperation(false);
    if (m_objControlSocket->state() != net::Socket::Closed)
        m_objControlSocket->close();
}

void clsFTPClient::CloseDataConnection()
{
    // A closed socket is left alone, so this can be called on any path, whether or not a data
    // connection was made.
    if (m_objDataSocket->state() == net::Socket::Closed)
        return;
    m_objDataSocket->shutdownBoth();
    m_objDataSocket->close();
}

// Forgets the names, positions and lengths of the transfer along with the file. Call it when no
// later step needs them: REST, for one, is followed by a command that still uses m_remoteFile.
void clsFTPClient::CloseLocalFile()
{
    m_file.reset();
    m_localFile.clear();
    m_remoteFile.clear();
    m_bytesReceived = 0;
    m_uploadPosition = 0;
    m_uploadLength = 0;
    m_uploadStart = 0;
    m_overwrite = false;
    m_uploadSending = false;
}

bool clsFTPClient::GetDirFromResponse(const QString &reply)
{
    // A reply without a quoted folder empties m_currentDirectory, so that an outdated folder is
    // not taken for the present one.
    const std::optional<QString> folder = FtpReplyReader::QuotedFolder(reply);
    m_currentDirectory = folder.value_or(QString());
    return folder.has_value();
}

// ---- control connection

void clsFTPClient::controlConnected()
{
    // No command is sent yet, because the server speaks first. The restart gives its greeting a
    // full time-out of its own, apart from the time the connecting took.
    m_objTimeOut->restart();
    setState(StateConnected);
}

void clsFTPClient::controlDataArrival()
{
    // Any bytes from the server count as a sign of life. With no operation running the timer stays
    // off, since there is nothing to time out.
    if (m_operation != NoOperation)
        m_objTimeOut->restart();
    const QByteArray chunk = m_objControlSocket->getData();
    m_lastServerResponse = cp1252::decode(chunk);
    m_replyBuffer.append(chunk);
    // Each whole reply is handled once, in order; what is left waits for the next chunk.
    for (int guard = 0; guard < 64; ++guard) {
        FtpErrorInfo fault;
        const std::optional<Reply> reply = takeReply(fault);
        // A reply stream that cannot be read leaves no way to tell where the next reply begins, so
        // the whole connection is given up, not just the operation.
        if (fault.number != 0) {
            m_replyBuffer.clear();
            const int operation = m_operation;
            CloseLocalFile();
            CloseDataConnection();
            CloseControlConnection();
            // Must follow the closing, because ending an operation there puts the state back to
            // ready.
            setState(StateDisconnected);
            fault.procedure = QStringLiteral("m_objControlSocket_OnDataArrival");
            m_lastError = fault;
            raiseCompletion(operation, Failed);
            return;
        }
        if (!reply)
            return;
        emit SessionProtocolMessage(reply->text, reply->code <= 399 ? 1 : 2);
        // The counter shows whether handling a reply sent a command, even when that happened deep
        // inside a handler or a receiver of its signals.
        const quint64 sentBefore = m_commandsSent;
        if (takeLateReply(*reply)) {
            if (m_commandsSent != sentBefore)
                return;
            continue;
        }
        if (reply->code >= 200)
            m_awaitingReply = false;
        // The server ended a download given up here on its own: the disk's refusal is the news.
        if (m_transferGivenUp && reply->code >= 200 && reply->code != 226 && reply->code != 250) {
            endGivenUpDownload();
            return;
        }
        dispatch(*reply);
        // A command sent meanwhile started a new reply buffer.
        if (m_commandsSent != sentBefore || m_objControlSocket->state() != net::Socket::Connected)
            return;
    }
}

std::optional<clsFTPClient::Reply> clsFTPClient::takeReply(FtpErrorInfo &fault)
{
    std::optional<Reply> reply = FtpReplyReader::Take(m_replyBuffer, fault);
    // A reply without a message does not wipe out an earlier one that has not been fetched yet.
    if (reply && !reply->message.isEmpty())
        m_serverMessage = reply->message;
    return reply;
}

void clsFTPClient::dispatch(const Reply &reply)
{
    switch (m_operation) {
    case NoOperation:
        // With nothing running a reply answers no command. A 421 still matters, since the server
        // announces that it is closing the connection.
        if (reply.code == 421) {
            CloseControlConnection();
            setState(StateDisconnected);
        }
        break;
    case OpConnect:
        dispatchLogIn(reply);
        break;
    case OpDownloadFile:
    case OpUploadFile:
    case OpEnumFiles:
        dispatchTransfer(reply);
        break;
    default:
        dispatchCommand(reply);
        break;
    }
}

void clsFTPClient::dispatchLogIn(const Reply &reply)
{
    const QString last = m_lastCommand.toUpper();
    // A half-finished log-in is of no use, so a refusal at any step reports the code and drops the
    // connection. A 530 to PASS ends as error 16530.
    const auto failAndClose = [&] {
        RaiseFtpError(reply.code);
        CloseControlConnection();
    };
    if (last.isEmpty()) {
        // Just 220 opens the log-in; a 120, which announces a delay, counts as a refusal too.
        if (reply.code == 220)
            SendFtpCommand(QStringLiteral("USER"), m_userName);
        else
            failAndClose();
    } else if (last == QLatin1String("USER")) {
        // A 230 straight after USER means that no password is wanted, so PASS is skipped.
        if (reply.code == 230) {
            setState(StateLoggedIn);
            SendFtpCommand(QStringLiteral("PWD"));
        } else if (reply.code == 331) {
            SendFtpCommand(QStringLiteral("PASS"), m_password);
        } else {
            failAndClose();
        }
    } else if (last == QLatin1String("PASS")) {
        if (reply.code == 202 || reply.code == 230) {
            setState(StateLoggedIn);
            SendFtpCommand(QStringLiteral("PWD"));
        } else {
            failAndClose();
        }
    } else if (last == QLatin1String("PWD")) {
        // Log-in is complete when the working folder is known, so a failing PWD fails the whole
        // connect.
        if (reply.code != 257) {
            failAndClose();
        } else if (GetDirFromResponse(reply.text)) {
            EndOperation();
            emit OnConnect(Succeeded);
        } else {
            setError(16001, kNoDirectory, kSource,
                     QStringLiteral("m_objControlSocket_OnDataArrival.PWD"));
            // Closing ends the operation and emits a state change, so the error is copied and put
            // back in case other code touched it meanwhile.
            const FtpErrorInfo kept = m_lastError;
            CloseControlConnection();
            m_lastError = kept;
            emit OnConnect(Failed);
        }
    }
}

void clsFTPClient::dispatchCommand(const Reply &reply)
{
    const QString last = m_lastCommand.toUpper();
    switch (m_operation) {
    case OpGetCurrentDirectory:
        if (reply.code == 257) {
            // The 257 settles the command either way; a missing folder name makes the result a
            // failure but leaves the session usable.
            EndOperation();
            if (GetDirFromResponse(reply.text)) {
                emit OnGetCurrentDirectory(Succeeded);
            } else {
                setError(16001, kNoDirectory, kSource,
                         QStringLiteral("m_objControlSocket_OnDataArrival.PWD"));
                emit OnGetCurrentDirectory(Failed);
            }
            return;
        }
        break;
    case OpSetCurrentDirectory:
        if (reply.code == 250) {
            // The result is ignored: the folder was changed even if the 250 does not quote it. In
            // that case m_currentDirectory becomes empty and PWD can be used to learn it.
            GetDirFromResponse(reply.text);
            EndOperation();
            emit OnSetCurrentDirectory(Succeeded);
            return;
        }
        break;
    case OpCreateDirectory:
    case OpRemoveDirectory:
    case OpDeleteFile:
        // Creating a folder is confirmed with 257, the two deletions with 250. Any other code
        // falls through to RaiseFtpError() below.
        if (reply.code == (m_operation == OpCreateDirectory ? 257 : 250)) {
            const int operation = m_operation;
            EndOperation();
            raiseCompletion(operation, Succeeded);
            return;
        }
        break;
    case OpRenameFile:
        // The rename takes two commands under one operation: a 350 to RNFR sends the new name, and
        // the 250 to RNTO ends it. Another code at either step fails the whole rename.
        if (last == QLatin1String("RNFR") && reply.code == 350) {
            SendFtpCommand(QStringLiteral("RNTO"), m_newName);
            return;
        }
        if (last == QLatin1String("RNTO") && reply.code == 250) {
            EndOperation();
            emit OnRenameFile(Succeeded);
            return;
        }
        if (last != QLatin1String("RNFR") && last != QLatin1String("RNTO"))
            return;
        break;
    case OpQuitSession:
        if (last != QLatin1String("QUIT"))
            return;
        if (reply.code == 221) {
            EndOperation();
            m_objControlSocket->close();
            emit OnQuitSession(Succeeded);
            return;
        }
        break;
    default:
        return;
    }
    RaiseFtpError(reply.code);
}

void clsFTPClient::controlClosed()
{
    // What the data connection received before the server went away belongs in the part file, so
    // the next session resumes after it.
    if (m_operation == OpDownloadFile && m_file) {
        // Must happen before the clean-up below, which drops the file. dataArrival() is called
        // directly to write the bytes that were fetched.
        m_objDataSocket->readWaiting();
        dataArrival();
    }
    const int operation = m_operation;
    if (operation != NoOperation)
        EndOperation(false);
    CloseLocalFile();
    CloseDataConnection();
    m_objControlSocket->close();
    // Comes after EndOperation(), which left the state ready for anything but a log-in.
    setState(StateDisconnected);
    // The running operation still gets its end, so that its owner does not take an earlier
    // result for this one.
    if (operation == OpQuitSession) {
        // A server that closes without sending its 221 has still done what QUIT asked, so this is
        // a success.
        emit OnQuitSession(Succeeded);
    } else if (operation != NoOperation) {
        setError(kNotConnected, QStringLiteral("The connection is not established."), kSource,
                 QStringLiteral("m_objControlSocket_OnClose"));
        raiseCompletion(operation, Failed);
    }
}

void clsFTPClient::controlError(int number, const QString &description, const QString &source)
{
    const int operation = m_operation;
    CloseLocalFile();
    CloseDataConnection();
    CloseControlConnection();
    // The error is stored after the closing steps so that nothing they trigger can replace it.
    m_lastError =
        FtpErrorInfo{number, description, source, QStringLiteral("m_objControlSocket_OnError")};
    // The test relies on the numbering of the operation codes: one outside the range from
    // OpConnect to OpEnumFiles gets no completion here.
    if (operation >= OpConnect && operation <= OpEnumFiles)
        raiseCompletion(operation, Failed);
}

void clsFTPClient::timedOut()
{
    // The time-out is reported but the operation is not ended; it remains current until it is
    // cancelled. If a sent command is still unanswered then, EndOperation() counts its reply as
    // late.
    if (m_operation == NoOperation)
        return;
    // What the server owed has not come in time: the waiting command is given up with it.
    if (m_heldCommand) {
        m_heldCommand.reset();
        // With the count at 0 the next command goes out at once instead of waiting again for
        // replies that did not come.
        m_lateReplies = 0;
    }
    setError(10060, QStringLiteral("Er heeft een time-out plaatsgevonden"),
             QStringLiteral("TimeOut"), m_lastCommand);
    raiseCompletion(m_operation, TimedOut);
}

// ---- transfers

void clsFTPClient::dispatchTransfer(const Reply &reply)
{
    // The last command tells how far the transfer is. The order is TYPE, then PASV or PORT, then
    // REST if needed, then RETR, LIST or STOR; each branch accepts the replies to its own command
    // and sends the next or ends the transfer.
    const QString last = m_lastCommand.toUpper();
    const int code = reply.code;
    if (last == QLatin1String("TYPE")) {
        if (code != 200)
            RaiseFtpError(code);
        else if (m_passive)
            SendFtpCommand(QStringLiteral("PASV"));
        else
            SendPORTCommand();
    } else if (last == QLatin1String("PASV")) {
        if (code == 227)
            EstablishPasvDataConnection(reply.text);
        else
            RaiseFtpError(code);
    } else if (last == QLatin1String("PORT")) {
        if (code == 200) {
            startTransferCommand();
        } else {
            // The listening socket was opened before PORT was sent, so a refusal has to close it
            // again.
            CloseDataConnection();
            RaiseFtpError(code);
        }
    } else if (last == QLatin1String("REST")) {
        // The local file and the data connection are ready by now, so either the real transfer
        // command follows or both are released.
        if (code == 350) {
            SendFtpCommand(m_operation == OpUploadFile ? QStringLiteral("STOR")
                                                       : QStringLiteral("RETR"),
                           m_remoteFile);
        } else {
            CloseDataConnection();
            CloseLocalFile();
            RaiseFtpError(code);
        }
    } else if (last == QLatin1String("RETR")) {
        if (code == 110 || code == 125 || code == 150)
            return;
        if (code == 226 || code == 250) {
            // The server's final reply is half of the ending. The data connection may still hold
            // unread bytes, so endSignal() waits for its close as well.
            endSignal();
            return;
        }
        // Clean-up comes before RaiseFtpError(), whose completion may start another transfer that
        // would otherwise lose its own file and connection.
        CloseDataConnection();
        CloseLocalFile();
        RaiseFtpError(code);
    } else if (last == QLatin1String("LIST")) {
        if (code == 125 || code == 150)
            return;
        if (code == 226 || code == 250) {
            endSignal();
            return;
        }
        CloseDataConnection();
        m_listingText.clear();
        RaiseFtpError(code);
    } else if (last == QLatin1String("STOR")) {
        if (code == 110 || code == 125 || code == 150) {
            // A preliminary reply says that the server is ready to receive; in active mode its
            // connection may still have to arrive.
            m_uploadAnswered = true;
            startUploadIfReady();
        } else if (code == 226 || code == 250) {
            // An upload ends on the final reply alone, since UploadData() has closed the data
            // connection itself once all was sent.
            CloseLocalFile();
            CloseDataConnection();
            EndOperation();
            emit OnUploadFile(Succeeded);
        } else {
            CloseLocalFile();
            CloseDataConnection();
            RaiseFtpError(code);
        }
    }
}

// The data connection goes to the control connection's server, whatever host the reply names.
void clsFTPClient::EstablishPasvDataConnection(const QString &reply)
{
    setState(StateOpeningData);
    const std::optional<int> port = FtpReplyReader::PassivePort(reply);
    if (!port) {
        SetFtpError(QStringLiteral("EstablishPasvDataConnection"),
                    FtpErrorInfo{kBadPassiveReply,
                                 QStringLiteral("Unexpected reply to PASV: ") + reply, kSource,
                                 QString()});
        return;
    }
    CloseDataConnection();
    // Port 0 lets the system choose the local port; an active transfer before this one may have
    // left a fixed port set.
    m_objDataSocket->setLocalPort(0);
    m_objDataSocket->connectToHost(m_objControlSocket->peerAddress().toString(), *port);
}

void clsFTPClient::SendPORTCommand()
{
    setState(StateOpeningData);
    const QString address = m_objControlSocket->localAddress();
    const QStringList numbers = address.split(QLatin1Char('.'));
    // PORT has room for an IPv4 address and nothing else. An IPv6 address does not split into four
    // parts at the dots and ends in the error below.
    if (numbers.size() != 4) {
        SetFtpError(QStringLiteral("SendPORTCommand"),
                    FtpErrorInfo{10049, net::Socket::errorText(10049), QStringLiteral("Socket"),
                                 QString()});
        return;
    }
    int port = 0;
    bool listening = false;
    // A port may be taken by another program, so up to 200 are tried; GetFreePort() moves on by
    // one each time.
    for (int attempt = 0; attempt < 200 && !listening; ++attempt) {
        port = GetFreePort();
        CloseDataConnection();
        m_objDataSocket->setLocalPort(port);
        listening = m_objDataSocket->listen();
    }
    if (!listening) {
        SetFtpError(QStringLiteral("SendPORTCommand"),
                    FtpErrorInfo{10048, net::Socket::errorText(10048), QStringLiteral("Socket"),
                                 QString()});
        return;
    }
    // The port is sent as two numbers, high part first: port 20500 goes out as 80,20, because 80 *
    // 256 + 20 = 20500. The dots of the address become commas. Listening has begun already, so the
    // server can connect as soon as it wishes.
    SendFtpCommand(QStringLiteral("PORT"), numbers.join(QLatin1Char(',')) + QLatin1Char(',') +
                                               QString::number(port / 256) + QLatin1Char(',') +
                                               QString::number(port % 256));
}

int clsFTPClient::GetFreePort()
{
    if (m_lastLocalPort == 0) {
        // The first port is drawn from 20000 to 40001: a draw of 0.25 gives 25000.25, rounded to
        // 25000. Later calls count up from there and start again at 20000 after 65535.
        const double r = QRandomGenerator::securelySeeded().generateDouble();
        m_lastLocalPort = static_cast<int>(std::nearbyint(r * 20001 + 20000));
    } else {
        ++m_lastLocalPort;
        if (m_lastLocalPort > 65535)
            m_lastLocalPort = 20000;
    }
    return m_lastLocalPort;
}

// Passive mode once the data connection stands, active mode on the 200 to PORT.
void clsFTPClient::startTransferCommand()
{
    switch (m_operation) {
    case OpDownloadFile:
        // On false the failure has been reported and the operation is over, so nothing more may be
        // sent.
        if (!OpenLocalFile())
            return;
        // If OpenLocalFile() has just sent REST, RETR must wait for its 350; dispatchTransfer()
        // sends it then.
        if (m_lastCommand.toUpper() != QLatin1String("REST"))
            SendFtpCommand(QStringLiteral("RETR"), m_remoteFile);
        break;
    case OpUploadFile:
        if (!OpenLocalFileForUpload())
            return;
        if (m_lastCommand.toUpper() != QLatin1String("REST"))
            SendFtpCommand(QStringLiteral("STOR"), m_remoteFile);
        break;
    case OpEnumFiles:
        SendFtpCommand(QStringLiteral("LIST"), m_listingMask);
        break;
    default:
        break;
    }
}

bool clsFTPClient::OpenLocalFile()
{
    qint64 restart = 0;
    const QFileInfo info(m_localFile);
    // An existing file is either removed or taken as the first part of this download. With 1500
    // bytes present, writing goes on at the end, REST 1500 is sent, and progress starts from 1500,
    // so 300 more bytes report 1800. An empty file starts from the beginning without REST.
    if (info.exists() && !info.isDir()) {
        if (m_overwrite)
            QFile::remove(m_localFile);
        else
            restart = info.size();
    }
    FtpErrorInfo failure;
    m_file = FtpLocalFile::open(m_localFile, true, failure);
    if (!m_file || (restart > 0 && !m_file->seekToEnd(failure))) {
        failTransfer(QStringLiteral("OpenLocalFile"), failure);
        return false;
    }
    if (restart > 0) {
        m_bytesReceived = restart;
        SendFtpCommand(QStringLiteral("REST"), QString::number(restart));
    }
    return true;
}

bool clsFTPClient::OpenLocalFileForUpload()
{
    m_uploadPosition = m_uploadStart;
    FtpErrorInfo failure;
    m_file = FtpLocalFile::open(m_localFile, false, failure);
    if (!m_file) {
        failTransfer(QStringLiteral("OpenLocalFileForUpload"), failure);
        return false;
    }
    // The length is fixed when the file is opened, so bytes appended during the upload are not
    // sent.
    m_uploadLength = m_file->size();
    if (m_uploadStart > 0)
        SendFtpCommand(QStringLiteral("REST"), QString::number(m_uploadStart));
    return true;
}

// Sending starts once STOR was answered with the file open and, in active mode, once the
// server's data connection has been accepted: whichever comes last.
void clsFTPClient::startUploadIfReady()
{
    // Both the reply to STOR and the accepted connection lead here; m_uploadSending keeps the
    // second of them from starting the file again.
    if (m_operation != OpUploadFile || m_uploadSending || !m_file || !m_uploadAnswered)
        return;
    // In passive mode the data connection already stood before STOR was sent, so there is nothing
    // to wait for.
    if (!m_passive && !m_uploadAccepted)
        return;
    m_uploadSending = true;
    m_uploadPosition = m_uploadStart;
    UploadData();
}

void clsFTPClient::UploadData()
{
    if (m_file && m_uploadPosition < m_uploadLength) {
        // One block is under way at a time; dataSendComplete() asks for the next. With a length of
        // 4096 a file of 10000 bytes goes out as 4096, 4096 and 1808, and the call after that
        // closes the connection.
        const qint64 length =
            std::min<qint64>(m_sendBufferLength, m_uploadLength - m_uploadPosition);
        FtpErrorInfo failure;
        if (!m_file->readAt(m_uploadPosition, length, m_uploadBlock, failure)) {
            failTransfer(QStringLiteral("UploadData"), failure);
            return;
        }
        // Nothing could be read although bytes were expected, as when the file was shortened
        // meanwhile. Cutting the length to the present position makes the next call take the
        // closing branch, so the recursion goes one level deep.
        if (m_uploadBlock.isEmpty()) {
            m_uploadLength = m_uploadPosition;
            UploadData();
            return;
        }
        // Advanced by what was really read, before sending, so that dataSendComplete() can report
        // it as the progress reached.
        m_uploadPosition += m_uploadBlock.size();
        m_objDataSocket->sendData(m_uploadBlock);
        return;
    }
    // Everything is handed over: closing the data connection tells the server the file is whole.
    m_file.reset();
    // The operation stays open: success is not known until the server's final reply to STOR.
    CloseDataConnection();
}

void clsFTPClient::dataConnected()
{
    if (m_operation == OpDownloadFile || m_operation == OpUploadFile || m_operation == OpEnumFiles)
        startTransferCommand();
}

void clsFTPClient::dataConnectionRequest(int requestId)
{
    // Only the control connection's server may open the data connection.
    const QHostAddress from = m_objDataSocket->requestPeerAddress(requestId);
    // A socket that serves IPv4 and IPv6 alike may show an IPv4 peer in its mapped form, so the
    // comparison treats both forms as the same address.
    if (!from.isEqual(m_objControlSocket->peerAddress(), QHostAddress::ConvertV4MappedToIPv4) ||
        !DataTransferInProgress()) {
        m_objDataSocket->refuse(requestId);
        return;
    }
    m_objDataSocket->accept(requestId);
    if (m_operation == OpUploadFile) {
        // Downloads and listings need nothing here, as their data simply starts to arrive. An
        // upload may have been waiting for this moment.
        m_uploadAccepted = true;
        startUploadIfReady();
    }
}

void clsFTPClient::dataArrival()
{
    if (m_operation != NoOperation)
        m_objTimeOut->restart();
    // Read before anything is decided, so that the bytes leave the socket even when they are to be
    // dropped, as after a download was given up.
    const QByteArray bytes = m_objDataSocket->getData();
    if (bytes.isEmpty())
        return;
    if (m_operation == OpDownloadFile && m_file) {
        FtpErrorInfo failure;
        if (!m_file->write(bytes, failure)) {
            giveUpDownload(failure);
            return;
        }
        m_bytesReceived += bytes.size();
        emit OnDataTransferProgress(m_bytesReceived);
    } else if (m_operation == OpEnumFiles) {
        m_listingText += cp1252::decode(bytes);
        emit OnDataTransferProgress(m_listingText.size());
    }
}

void clsFTPClient::dataClosed()
{
    // For an upload the close says nothing about success, so it is left to the reply to STOR.
    if (m_operation == OpDownloadFile || m_operation == OpEnumFiles)
        endSignal();
}

void clsFTPClient::dataSendComplete()
{
    if (m_operation != OpUploadFile || !m_uploadSending)
        return;
    // A block that was handed over counts as progress, so a long upload times out when a block
    // stalls and not because of its total duration.
    m_objTimeOut->restart();
    emit OnDataTransferProgress(m_uploadPosition);
    UploadData();
}

void clsFTPClient::dataError(int number, const QString &description, const QString &source)
{
    const int operation = m_operation;
    // An error outside a transfer concerns no operation, so the socket is closed and nothing is
    // reported.
    if (operation != OpDownloadFile && operation != OpUploadFile && operation != OpEnumFiles) {
        CloseDataConnection();
        return;
    }
    // If RETR, LIST or STOR was sent already, its final reply is still due and is counted as late
    // here. If connecting failed after the 227, PASV has had its answer and nothing is owed.
    EndOperation(false);
    m_lastError =
        FtpErrorInfo{number, description, source, QStringLiteral("m_objDataSocket_OnError")};
    CloseDataConnection();
    m_dataClosed = false;
    if (operation == OpEnumFiles) {
        m_listingText.clear();
    } else {
        CloseLocalFile();
    }
    raiseCompletion(operation, Failed);
}

// A download or listing ends on two signals in either order: the final reply and the close of
// the data connection.
void clsFTPClient::endSignal()
{
    // Whichever signal comes first sets the flag, despite its name, and the other one finishes.
    // Example: a 226 sets it and returns; the close then finds it set, clears it and completes the
    // transfer.
    if (!m_dataClosed) {
        m_dataClosed = true;
        return;
    }
    m_dataClosed = false;
    if (m_operation == OpDownloadFile)
        ProcessOnDownloadFileEvent();
    else if (m_operation == OpEnumFiles)
        ProcessOnEnumFilesEvent();
}

void clsFTPClient::ProcessOnDownloadFileEvent()
{
    // The server has finished sending, but the bytes were dropped after the disk's refusal, so
    // this ends as a failure.
    if (m_transferGivenUp) {
        endGivenUpDownload();
        return;
    }
    // A file whose last bytes the disk refused to keep is no download.
    FtpErrorInfo failure;
    // Closed explicitly here, before success is reported, because a write error can show itself as
    // late as the close.
    if (m_file && !m_file->close(failure)) {
        failTransfer(QStringLiteral("ProcessOnDownloadFileEvent"), failure);
        return;
    }
    EndOperation();
    CloseLocalFile();
    CloseDataConnection();
    emit OnDownloadFile(Succeeded);
}

void clsFTPClient::ProcessOnEnumFilesEvent()
{
    EndOperation();
    CloseDataConnection();
    // The raw text is kept next to the parsed entries, also when the parser cannot make sense of
    // it.
    m_directoryListing = m_listingText;
    FtpListingParser parser;
    m_files = parser.ParseDirectoryListing(m_listingText);
    m_listingText.clear();
    // A date that could not be read does not fail the listing: the completion is still Succeeded,
    // with this error left in m_lastError.
    if (parser.dateError())
        m_lastError = *parser.dateError();
    // No result means that the format was not recognised; this error then replaces one about a
    // date.
    if (!m_files) {
        setError(16002, QStringLiteral("Unknown listing format."), kSource,
                 QStringLiteral("ProcessOnEnumFilesEvent"));
        emit OnEnumFiles(Failed);
        return;
    }
    emit OnEnumFiles(Succeeded);
}
