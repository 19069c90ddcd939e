/*
 * Puts a dial-up engine on top of FakePpp, with the prompts answered from a script. EngineSetup
 * hands its own run, ppp world and prompts to makeEngine, which gathers them in a RasPlatform and
 * moves that into the engine. Afterwards the tests read the log and the password store back from
 * disk, so they see what was really written.
 */
#include "tests/client/transport/DialupTestSupport.h"

#include "platform/secret/EncryptedFileSecretStore.h"

namespace dialuptest {

RasPrompts::PasswordAnswer ScriptedPrompts::AskPassword()
{
    ++passwordQuestions;
    // The counter was just raised, so question 1 takes passwords[0]; with two passwords scripted,
    // question 3 falls through to the default answer.
    if (static_cast<size_t>(passwordQuestions) <= passwords.size())
        return passwords[static_cast<size_t>(passwordQuestions) - 1];
    return {};
}

std::optional<RasPrompts::NewEntry> ScriptedPrompts::CreateEntry(QWidget *, const NameCheck &c)
{
    check = c;
    return newEntry;
}

std::optional<QByteArray> ScriptedPrompts::EditEntry(QWidget *, const QString &,
                                                     const QByteArray &options)
{
    optionsShown = options;
    return editedOptions;
}

EngineSetup::EngineSetup(const QString &commandLine) : run(program.path(), commandLine)
{
    run.settings.KDXConnection = Entry();
}

std::unique_ptr<clsRas> EngineSetup::engine(FakePpp::Dial behaviour, int timeOutMs, bool installed)
{
    return makeEngine(run.main, ppp, prompts, behaviour, timeOutMs, installed);
}

std::unique_ptr<clsRas> makeEngine(modMain &main, const FakePpp &ppp, RasPrompts &prompts,
                                   FakePpp::Dial behaviour, int timeOutMs, bool installed)
{
    RasPlatform platform;
    platform.Dialup = ppp.config(behaviour, timeOutMs);
    modIsNetConnect::Sources sources;
    sources.RouteTable = ppp.root() + QStringLiteral("/route");
    sources.InterfaceFolder = platform.Dialup.interfaceFolder;
    sources.DialTools = {installed ? ppp.dialScript(behaviour)
                                   : ppp.root() + QStringLiteral("/geen-pppd")};
    platform.Net = modIsNetConnect(sources);
    // storedPassword opens the same two files; change the names here and there together, or it
    // looks in an empty store.
    platform.Passwords = std::make_unique<EncryptedFileSecretStore>(
        ppp.root() + QStringLiteral("/dialup.pwd"), ppp.root() + QStringLiteral("/dialup.key"));
    platform.Prompts = &prompts;
    return std::make_unique<clsRas>(main, std::move(platform));
}

QString EngineSetup::log() const
{
    return run.settings.LogFileName.isEmpty() ? QString()
                                              : basetest::readText(run.settings.LogFileName);
}

QStringList EngineSetup::logLines() const
{
    QString text = log();
    // The last line ends in CR LF as well, and without the chop the split would add an empty line
    // at the end.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}

QString EngineSetup::storedPassword(const QString &entry) const
{
    EncryptedFileSecretStore store(ppp.root() + QStringLiteral("/dialup.pwd"),
                                   ppp.root() + QStringLiteral("/dialup.key"));
    // The marker keeps a failed lookup apart from a stored password that is empty.
    return store.lookup(entry).value_or(QStringLiteral("<onleesbaar>"));
}

} // namespace dialuptest
