/*
 * Opens the presentation windows behind the menu items and speed buttons. Open turns the opener
 * and the sender's object name into a window class, code and caption base through the kKinds
 * table, then picks the factory registered for that class. The private open closes the active
 * child where allowed, has the factory build the new window, places it and ends in Renumber, which
 * counts the open windows of that kind again, the most recently active first. The openers other
 * than Eps share the frame's OpenerBusy flag, so a command that arrives while another is still at
 * work is dropped.
 */
#include "mainwindow/TPresentationOpeners.h"

#include "core/widgets/StandardWidgets.h"
#include "mainwindow/OpenerGuard.h"
#include "mainwindow/TfrmMain.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <exception>

namespace {

// One command: opener and sender name are the key, the rest is what it opens. A menu item and a
// speed button for the same presentation are two rows with equal class, code and base, so their
// windows share one counter. The code alone is not unique: 21 is used by a table and by MapNl,
// MapDl and MapGb.
struct KindRow
{
    Opener opener;
    const char *sender;
    ChildWindowClass windowClass;
    int code;
    // Text and table bases already end in an open bracket, graph bases in a space. Renumber adds
    // the remainder by class, so a new row has to end as the others of its class do.
    const char *captionBase;
};

using C = ChildWindowClass;

// clang-format off
const KindRow kKinds[] = {
    {Opener::Tekst, "mnuWeersverwKtTekst", C::Text, 0, "Korte termijn verwachting -tekst- ("},
    {Opener::Tekst, "spdBtnTekstKtVerwachting", C::Text, 0, "Korte termijn verwachting -tekst- ("},
    {Opener::Tekst, "mnuWeersverwLtTekst", C::Text, 1, "Lange termijn verwachting -tekst- ("},
    {Opener::Tekst, "spdBtnTekstLtVerwachting", C::Text, 1, "Lange termijn verwachting -tekst- ("},
    {Opener::Tabel, "mnuWeersvwTabelUur", C::Table, 2, "Uurlijkse verwachting -tabel- ("},
    {Opener::Tabel, "spdBtnTabelKtVerwachting", C::Table, 2, "Uurlijkse verwachting -tabel- ("},
    {Opener::Tabel, "mnuWeersvwTabel3Uur", C::Table, 3, "3-Uurlijkse verwachting -tabel- ("},
    {Opener::Tabel, "spdBtnTabelMtVerwachting", C::Table, 3, "3-Uurlijkse verwachting -tabel- ("},
    {Opener::Tabel, "mnuWeersvwTabelDag", C::Table, 4, "Dagelijkse verwachting -tabel- ("},
    {Opener::Tabel, "spdBtnTabelLtVerwachting", C::Table, 4, "Dagelijkse verwachting -tabel- ("},
    {Opener::Tabel, "mnuWrwrUurTabel", C::Table, 17, "Uurlijkse waarnemingen -tabel- ("},
    {Opener::Tabel, "mnuWrwrLandTabel", C::Table, 20, "Landelijke waarnemingen -tabel- ("},
    {Opener::Tabel, "mnuWrwrRegioTabel", C::Table, 21, "Regionale waarnemingen -tabel- ("},
    {Opener::WeerGraph, "mnuWeersvwGrafiekUur", C::Graph, 5, "Uurlijkse verwachting -grafiek "},
    {Opener::WeerGraph, "spdBtnGrafiekKtPresentatie", C::Graph, 5, "Uurlijkse verwachting -grafiek "},
    {Opener::WeerGraph, "mnuWeersvwGrafiek3Uur", C::Graph, 6, "3-Uurlijkse verwachting -grafiek "},
    {Opener::WeerGraph, "spdBtnGrafiekMtPresentatie", C::Graph, 6, "3-Uurlijkse verwachting -grafiek "},
    {Opener::WeerGraph, "mnuWeersvwGrafiekDag", C::Graph, 7, "Dagelijkse verwachting -grafiek "},
    {Opener::WeerGraph, "spdBtnGrafiekLtPresentatie", C::Graph, 7, "Dagelijkse verwachting -grafiek "},
    {Opener::WeerGraph, "mnuWrwrUurGrafiek", C::Graph, 18, "Waarnemingen -grafiek "},
    {Opener::Sat, "mnuMainSatInfrarood", C::PictureFilm, 10, "Europa infrarood"},
    {Opener::Sat, "mnuMainSatZichtbaarlicht", C::PictureFilm, 11, "Europa zichtbaarlicht"},
    {Opener::Chart, "mnuMainWrkrtLuchtdruk", C::PictureFilm, 12, "Luchtdrukkaarten"},
    {Opener::Chart, "mnuMainWrkrtRR06", C::PictureFilm, 13, "Neerslagkaarten -6 uurlijks-"},
    {Opener::Chart, "mnuMainWrkrtRR24", C::PictureFilm, 14, "Neerslagkaarten -dagelijks-"},
    {Opener::Chart, "mnuMainWrkrtTn", C::PictureFilm, 15, "Minimum temperatuurkaarten"},
    {Opener::Chart, "mnuMainWrkrtTx", C::PictureFilm, 16, "Maximum temperatuurkaarten"},
    {Opener::Eps, "mnuWeersvwGrafiekEps", C::Eps, 29, "EPS ("},
    {Opener::Eps, "spdBtnGrafiekEpsPresentatie", C::Eps, 29, "EPS ("},
    {Opener::WrwrKaart, "mnuWrwrKaart", C::MapNl, 19, "Waarnemingen"},
    {Opener::WrwrKaart, "mnuMainNeerslagNl", C::MapNl, 21, "Neerslagbeelden NL"},
    {Opener::WrwrKaart, "spdBtnRadarPresentatie", C::MapNl, 21, "Neerslagbeelden NL"},
    {Opener::WrwrKaart, "mnuZonoponderKaart", C::MapNl, 33, "Toepassing zon"},
    {Opener::WrwrKaart, "mnuMainNeerslagDl", C::MapDl, 21, "Neerslagbeelden D"},
    {Opener::WrwrKaart, "mnuMainNeerslagGb", C::MapGb, 21, "Neerslagbeelden GB"},
    {Opener::Bodem, "mnuBodemtempVerloop", C::ToepBodem, 31, "Toepassing bodemtemperatuurverloop"},
    {Opener::Bodem, "mnuBodemtempSom", C::ToepBodem, 32, "Toepassing bodemtemperatuursom"},
    {Opener::ZonGrafiek, "mnuZonoponderGrafiek", C::ToepZon, 34, "Toepassing zon op/onder"},
    {Opener::Ventileren, "mnuMainVentileren", C::ToepVentileren, 35, "Toepassing ventileren"},
    {Opener::Bespuiten, "mnuMainBespuiten", C::ToepBespuiten, 36, "Toepassing bespuiten"},
    {Opener::Opkomst, "mnuMainOpkomstgewassen", C::ToepOpkomst, 37, "Toepassing opkomst gezaaide gewassen"},
    {Opener::Gras, "mnuMainGrasdrogen", C::ToepGras, 38, "Toepassing grasdrogen"},
    {Opener::Luchtvochtigheid, "mnuMainLuchtvochtigheid", C::ToepLuchtvochtig, 39, "Toepassing luchtvochtigheid"},
};
// clang-format on

bool isApplication(ChildWindowClass c)
{
    // The classes listed here are numbered as a whole class, get their caption in Renumber's
    // default branch and may be replaced by a new presentation. An application class left out
    // would lose all three.
    switch (c) {
    case C::ToepVentileren:
    case C::ToepBespuiten:
    case C::ToepLuchtvochtig:
    case C::ToepBodem:
    case C::ToepOpkomst:
    case C::ToepGras:
    case C::ToepZon:
        return true;
    default:
        return false;
    }
}

// The graph and application openers show the hour-glass while they work.
bool withBusyCursor(Opener opener)
{
    switch (opener) {
    case Opener::Tekst:
    case Opener::Tabel:
    case Opener::Sat:
    case Opener::Chart:
    case Opener::Eps:
    case Opener::WrwrKaart:
        return false;
    default:
        return true;
    }
}

bool replaceable(ChildWindowClass c)
{
    // Eps, MapDl and MapGb reach the default and come out false: such a window stays open and the
    // new one is added beside it.
    switch (c) {
    case C::Empty:
    case C::MapNl:
    case C::PictureFilm:
    case C::Text:
    case C::Graph:
    case C::Table:
        return true;
    default:
        return isApplication(c);
    }
}

// The caption base of a window by its own class and code, for classes that share a counter.
QString baseOf(ChildWindowClass c, int code, const QString &fallback)
{
    for (const KindRow &row : kKinds) {
        if (row.windowClass == c && row.code == code)
            return QString::fromUtf8(row.captionBase);
    }
    return fallback;
}

// Shows the hour-glass for the length of a scope, so that an early return or an exception in Open
// also puts the pointer back.
class BusyCursor
{
public:
    explicit BusyCursor(bool on) : m_on(on)
    {
        if (m_on)
            SetBusyCursor(true);
    }
    ~BusyCursor()
    {
        if (m_on)
            SetBusyCursor(false);
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_on;
};

} // namespace

TPresentationOpeners::TPresentationOpeners(TfrmMain &main) : m_main(main) {}

void TPresentationOpeners::SetFactory(ChildWindowClass windowClass, Factory factory)
{
    // An empty factory removes the class instead of being stored, because Open takes a found entry
    // as callable. Calling an empty std::function would throw, where a missing entry leads to
    // NotYetAvailable.
    if (factory)
        m_factories[windowClass] = std::move(factory);
    else
        m_factories.erase(windowClass);
}

// Both opener and name have to match; another pair gives nullopt, on which Open returns without a
// message. WrwrKaart with "mnuZonoponderKaart" gives MapNl, code 33 and "Toepassing zon".
std::optional<PresentationKind> TPresentationOpeners::KindOf(Opener opener, const QString &sender)
{
    for (const KindRow &row : kKinds) {
        if (row.opener == opener && sender == QLatin1String(row.sender))
            return PresentationKind{row.windowClass, row.code, QString::fromUtf8(row.captionBase)};
    }
    return std::nullopt;
}

QString TPresentationOpeners::PrintTitleOf(int code)
{
    // Renumber asks this for text and table windows only, so 21 means the regional table here and
    // not a map. Text and table codes of the same time step share a title: 0 and 3, and 1 and 4.
    // Other codes give an empty title.
    switch (code) {
    case 0:
    case 3:
        return QStringLiteral("3-Uurlijkse verwachting");
    case 1:
    case 4:
        return QStringLiteral("Dagelijkse verwachting");
    case 2:
        return QStringLiteral("Uurlijkse verwachting");
    case 17:
        return QStringLiteral("Uurlijkse waarnemingen");
    case 20:
        return QStringLiteral("Landelijke waarnemingen");
    case 21:
        return QStringLiteral("Regionale waarnemingen");
    default:
        return {};
    }
}

void TPresentationOpeners::Open(Opener opener, const QString &sender)
{
    // The ensemble opener has always run without the guard.
    if (opener == Opener::Eps) {
        if (const auto kind = KindOf(opener, sender)) {
            const auto factory = m_factories.find(kind->windowClass);
            if (factory == m_factories.end())
                m_main.NotYetAvailable();
            else
                open(factory->second, *kind);
        }
        return;
    }
    // Declared before the cursor object, so on leaving the pointer is restored first and the guard
    // goes last.
    const OpenerGuard guard(m_main.OpenerBusy);
    if (!guard)
        return;
    const auto kind = KindOf(opener, sender);
    if (!kind)
        return;
    const BusyCursor cursor(withBusyCursor(opener));
    const auto factory = m_factories.find(kind->windowClass);
    if (factory == m_factories.end()) {
        m_main.NotYetAvailable();
        return;
    }
    open(factory->second, *kind);
}

void TPresentationOpeners::open(const Factory &factory, const PresentationKind &kind)
{
    int left = 0;
    int top = 0;
    const bool replaced = ReplaceActiveChild(&left, &top);
    TChildWindow *window = nullptr;
    try {
        window = factory(m_main, kind, m_main.NimbdCurModule.get());
    } catch (const std::exception &error) {
        // An exception must not cross the event loop; the user sees why nothing opened.
        ShowMessageBox(QString::fromLocal8Bit(error.what()), QStringLiteral("Fout"), false, 2);
        return;
    }
    if (!window)
        return;
    QMdiSubWindow *sub = m_main.AddChild(window);
    // The stored position is that of the old sub-window, so it is applied to the new sub-window
    // and not to the widget inside. The fitting follows the move so that it works on the new
    // position.
    if (replaced) {
        sub->move(left, top);
        m_main.FitIntoChildArea(sub);
    }
    switch (kind.windowClass) {
    case C::PictureFilm:
        window->SetMinuteTickOn(true);
        break;
    case C::MapNl:
        // MapNl serves three codes: 21 turns the radar layer on, 19 and 33 turn it off.
        window->SetRadarLayer(kind.code == 21);
        break;
    case C::MapDl:
    case C::MapGb:
        window->SetRadarLayer(true);
        break;
    default:
        break;
    }
    // Comes last, since the new window must be in the area to be counted. With two hourly graphs
    // numbered 1 and 2, a third that becomes active takes 1 and the others move to 2 and 3.
    Renumber(kind);
}

bool TPresentationOpeners::ReplaceActiveChild(int *left, int *top)
{
    // On each return of false the outputs stay untouched, so the caller may use them only after
    // true. The position is read before the close, while the sub-window surely still exists.
    if (m_main.NewWindowEach())
        return false;
    QMdiSubWindow *sub = m_main.MdiArea()->activeSubWindow();
    const auto *child = sub ? qobject_cast<TChildWindow *>(sub->widget()) : nullptr;
    if (!child || !replaceable(child->WindowClass()))
        return false;
    *left = sub->x();
    *top = sub->y();
    // A window that refuses (a map still drawing) stays; the new one takes its place all the same.
    sub->close();
    // Handles what the close has posted before the new window is built. Other commands can arrive
    // here too, which is one reason for the guard in Open.
    QCoreApplication::processEvents();
    return true;
}

QList<TChildWindow *> TPresentationOpeners::IndexOrder() const
{
    const QList<QMdiSubWindow *> history =
        m_main.MdiArea()->subWindowList(QMdiArea::ActivationHistoryOrder);
    QList<TChildWindow *> children;
    // Qt gives the activation history with the most recently activated window last, so it is
    // walked backwards.
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        // A closed window waits for its deletion while events are processed.
        if ((*it)->isHidden())
            continue;
        if (auto *child = qobject_cast<TChildWindow *>((*it)->widget()))
            children << child;
    }
    return children;
}

void TPresentationOpeners::Renumber(const PresentationKind &kind)
{
    // EPS and application windows share one counter per class, whatever their code; the others
    // count per class and code. A text window of code 0 and one of code 1 can thus both be number
    // 1.
    const bool wholeClass = kind.windowClass == C::Eps || isApplication(kind.windowClass);
    QList<QPointer<TChildWindow>> order;
    // A QPointer turns null when its widget is destroyed, so a child that goes while the captions
    // are being set is noticed at the test in the loop below.
    for (TChildWindow *child : IndexOrder())
        order << child;
    int n = 0;
    for (const QPointer<TChildWindow> &guarded : order) {
        if (!TfrmMain::IsOpen(guarded))
            continue;
        TChildWindow *child = guarded;
        if (child->WindowClass() != kind.windowClass)
            continue;
        if (!wholeClass && child->PresentationType() != kind.code)
            continue;
        ++n;
        const QString number = QString::number(n);
        child->SetWindowNumber(n);
        switch (kind.windowClass) {
        case C::Text:
        case C::Table:
            child->SetCaption(kind.captionBase + number + QStringLiteral(") "));
            child->SetPrintTitle(PrintTitleOf(kind.code));
            break;
        case C::Graph:
            // The base ends in a space, so code 5 with number 1 reads "Uurlijkse verwachting
            // -grafiek - (1) ".
            child->SetCaption(kind.captionBase + QStringLiteral("- (") + number +
                              QStringLiteral(") "));
            break;
        case C::PictureFilm:
            child->SetCaption(kind.captionBase + QStringLiteral(" (") + number +
                              QStringLiteral(") "));
            break;
        case C::Eps:
            child->SetCaption(QStringLiteral("EPS (") + number + QStringLiteral(") "));
            break;
        case C::MapNl:
        case C::MapDl:
        case C::MapGb:
            child->UpdateCaption(2);
            break;
        default:
            if (isApplication(kind.windowClass)) {
                // Codes 31 and 32 share one counter, so the base is looked up by each window's own
                // code, not the opened one's. With a new 31 active beside an older 32, the
                // captions are "Toepassing bodemtemperatuurverloop (1) " and "Toepassing
                // bodemtemperatuursom (2) ".
                const QString base =
                    kind.windowClass == C::ToepBodem
                        ? baseOf(C::ToepBodem, child->PresentationType(), kind.captionBase)
                        : kind.captionBase;
                child->SetCaption(base + QStringLiteral(" (") + number + QStringLiteral(") "));
            }
            break;
        }
    }
}
