/*
 * Shows forecast texts of one presentation type in a child window: a combo box of file times above
 * a tab per region, each holding a list of text lines. The constructor builds the widgets, then
 * fills the combo box and the tabs for its first entry. The combo index is the key into
 * m_fileTimes, so both are refilled together, and the chosen time decides which region files are
 * read. Opening the combo box empties the tabs and refreshes the times; a change of choice builds
 * the tabs again. Printing takes its lines from the list on the current tab, in the same font
 * setting, without reading the file again.
 */
#include "presentations/TfrmTekstPresentatie.h"

#include "core/Errorhandling.h"
#include "core/FormatDateTime.h"
#include "core/widgets/FitToText.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TMainFrame.h"
#include "platform/report/PrintJob.h"
#include "platform/report/PrintTarget.h"
#include "presentations/ForecastTextList.h"
#include "presentations/PrinterFont.h"
#include "presentations/TabPages.h"
#include "presentations/TextPrintLayout.h"
#include "presentations/components/DropDownCombo.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Also reaches paper: the print title ends with the combo box's current text, which was formatted
// with this pattern.
const QString kTimeFormat = QStringLiteral("dddd d mmm yyyy hh:nn");

} // namespace

// The module may be null: filling the times and building the tabs both test for it, and the window
// then shows just the notice. The font record is converted once, and from then on m_textFont is
// the one font setting for screen and print.
TfrmTekstPresentatie::TfrmTekstPresentatie(TMainFrame &frame, int presentationType,
                                           TNimbarDbModule *module, const TStations *stations,
                                           const FontRecord &textFont, QWidget *parent)
    : TChildWindow(frame, parent), m_type(presentationType), m_module(module), m_stations(stations),
      m_textFont(FontFromRecord(textFont))
{
    setObjectName(QStringLiteral("frmTekstPresentatie"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    frmTekstPresentatieP1 = new QWidget(this);
    frmTekstPresentatieP1->setObjectName(QStringLiteral("frmTekstPresentatieP1"));
    frmTekstPresentatieP1->setFixedHeight(41);
    auto *top = new QHBoxLayout(frmTekstPresentatieP1);
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch();
    frmTekstPresentatieP2 = new QWidget(frmTekstPresentatieP1);
    frmTekstPresentatieP2->setObjectName(QStringLiteral("frmTekstPresentatieP2"));
    top->addWidget(frmTekstPresentatieP2);
    auto *right = new QHBoxLayout(frmTekstPresentatieP2);
    frmTekstPresentatieL1 = new QLabel(frmTekstPresentatieP2);
    frmTekstPresentatieL1->setObjectName(QStringLiteral("frmTekstPresentatieL1"));
    right->addWidget(frmTekstPresentatieL1);
    frmTekstPresentatieFiletimeList = new DropDownCombo(frmTekstPresentatieP2);
    frmTekstPresentatieFiletimeList->setObjectName(
        QStringLiteral("frmTekstPresentatieFiletimeList"));
    fittotext::FitComboBox(frmTekstPresentatieFiletimeList, 233);
    right->addWidget(frmTekstPresentatieFiletimeList);
    fittotext::FitPanel(frmTekstPresentatieP2, 376);
    layout->addWidget(frmTekstPresentatieP1);

    // The tab widget and the notice label below it have the same stretch and take turns in the
    // same space, because a hidden widget gets no room in the layout.
    frmTekstPresentatiePageControl = new QTabWidget(this);
    frmTekstPresentatiePageControl->setObjectName(QStringLiteral("frmTekstPresentatiePageControl"));
    frmTekstPresentatiePageControl->hide();
    layout->addWidget(frmTekstPresentatiePageControl, 1);

    frmTekstPresentatieL2 = new QLabel(this);
    frmTekstPresentatieL2->setObjectName(QStringLiteral("frmTekstPresentatieL2"));
    frmTekstPresentatieL2->setAlignment(Qt::AlignCenter);
    QFont notice = frmTekstPresentatieL2->font();
    notice.setPixelSize(16);
    frmTekstPresentatieL2->setFont(notice);
    frmTekstPresentatieL2->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(frmTekstPresentatieL2, 1);

    frmTekstPresentatiePopupMenu = new QMenu(this);
    frmTekstPresentatiePopupMenu->setObjectName(QStringLiteral("frmTekstPresentatiePopupMenu"));
    frmTekstPresentatieChangefont = frmTekstPresentatiePopupMenu->addAction(QString());
    frmTekstPresentatieChangefont->setObjectName(QStringLiteral("frmTekstPresentatieChangefont"));
    frmTekstPresentatiePopupMenu->addSeparator();
    frmTekstPresentatieAfdrukken = frmTekstPresentatiePopupMenu->addAction(QString());
    frmTekstPresentatieAfdrukken->setObjectName(QStringLiteral("frmTekstPresentatieAfdrukken"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in this window's coordinates while popup expects screen coordinates,
    // hence the mapping.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { frmTekstPresentatiePopupMenu->popup(mapToGlobal(pos)); });

    frmTekstPresentatieFontDialog = new QFontDialog(this);
    frmTekstPresentatieFontDialog->setObjectName(QStringLiteral("frmTekstPresentatieFontDialog"));

    connect(frmTekstPresentatieFiletimeList, &DropDownCombo::DropDown, this,
            &TfrmTekstPresentatie::frmTekstPresentatieFiletimeListDropDown);
    connect(frmTekstPresentatieFiletimeList, &DropDownCombo::Change, this,
            &TfrmTekstPresentatie::frmTekstPresentatieFiletimeListChange);
    connect(frmTekstPresentatieChangefont, &QAction::triggered, this,
            &TfrmTekstPresentatie::frmTekstPresentatieChangefontClick);
    connect(frmTekstPresentatieAfdrukken, &QAction::triggered, this,
            &TfrmTekstPresentatie::frmTekstPresentatieAfdrukkenClick);

    // These two calls stay last, since they write to the labels, actions, combo box and tabs made
    // above.
    SetCaptions();
    FormCreate();
}

void TfrmTekstPresentatie::SetCaptions()
{
    frmTekstPresentatieL1->setText(QStringLiteral("Verwachting gemaakt op:"));
    frmTekstPresentatieChangefont->setText(QStringLiteral("Wijzig &lettertype"));
    frmTekstPresentatieAfdrukken->setText(QStringLiteral("Af&drukken..."));
    frmTekstPresentatieL2->setText(QStringLiteral("Geen data aanwezig"));
}

void TfrmTekstPresentatie::FormCreate()
{
    SetPrintTitle(windowTitle());
    resize(Frame().ChildAreaWidth(), Frame().ChildAreaHeight());
    move(0, 0);
    m_fileTimes.clear();
    // The times must be in place before the tabs are built, because BuildRegionTabs looks up the
    // current combo index in m_fileTimes.
    FillFileTimeList();
    BuildRegionTabs();
}

// Keeps entry i of the combo box and m_fileTimes[i] the same time. The first entry becomes
// current, whatever was chosen before; with no times the index is -1, which BuildRegionTabs takes
// as nothing to show.
void TfrmTekstPresentatie::FillFileTimeList()
{
    if (!m_module)
        return;
    frmTekstPresentatieFiletimeList->clear();
    m_fileTimes = ForecastTextList(m_module, m_type).FileTimes();
    for (double t : std::as_const(m_fileTimes))
        frmTekstPresentatieFiletimeList->addItem(FormatDateTime(kTimeFormat, t));
    frmTekstPresentatieFiletimeList->setCurrentIndex(m_fileTimes.isEmpty() ? -1 : 0);
}

void TfrmTekstPresentatie::ClearTabs()
{
    ClearTabPages(frmTekstPresentatiePageControl);
}

// Returns an empty list for the caller to fill. The page starts without a parent and passes to the
// tab widget in addTab. The list must stay a descendant of its page, as printing and ApplyFont
// find it by searching the children. For k = 2 the names end in Pc2 and Lb2.
QListWidget *TfrmTekstPresentatie::AddRegionTab(int k, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("frmTekstPresentatiePc%1").arg(k));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *list = new QListWidget(page);
    list->setObjectName(QStringLiteral("frmTekstPresentatieLb%1").arg(k));
    list->setFrameShape(QFrame::Box);
    layout->addWidget(list);
    frmTekstPresentatiePageControl->addTab(page, caption);
    return list;
}

// Hides both views, builds a tab per region of the chosen time, then shows one view. A single line
// in any region is enough for the tabs: with three regions of 0, 12 and 0 lines, all three tabs
// appear, two of them empty.
void TfrmTekstPresentatie::BuildRegionTabs()
{
    bool textFound = false;
    SetBusyCursor(true);
    frmTekstPresentatiePageControl->hide();
    frmTekstPresentatieL2->hide();
    if (m_module) {
        ClearTabs();
        const ForecastTextList texts(m_module, m_type);
        const int index = frmTekstPresentatieFiletimeList->currentIndex();
        // Covers the index -1 of an empty combo box as well as an index beyond the stored times.
        if (index >= 0 && index < m_fileTimes.size()) {
            const QString folder = texts.TextFolder();
            int k = 0;
            for (const ForecastTextList::Region &region : texts.Regions(m_fileTimes[index])) {
                ++k;
                QListWidget *list =
                    AddRegionTab(k, ForecastTextList::RegionCaption(region.regio, m_stations));
                list->setFont(m_textFont);
                // A missing result means the read failed and is reported with the path; an empty
                // file is no error. Either way the tab stays and the loop goes on with the next
                // region.
                if (const auto lines = ForecastTextList::ReadLines(folder, region.fileName))
                    list->addItems(*lines);
                else
                    ShowLastError(QStringLiteral("Algemene leesfout  "),
                                  ForecastTextList::PathOf(folder, region.fileName));
                if (list->count() > 0)
                    textFound = true;
            }
        }
    }
    frmTekstPresentatiePageControl->setVisible(textFound);
    frmTekstPresentatieL2->setVisible(!textFound);
    // Pairs with the call at the top. An early return added in between would leave the busy cursor
    // on.
    SetBusyCursor(false);
}

void TfrmTekstPresentatie::frmTekstPresentatieFiletimeListChange()
{
    BuildRegionTabs();
}

// The tabs belong to the earlier choice, so they go before the times are replaced. They come back
// when BuildRegionTabs next runs.
void TfrmTekstPresentatie::frmTekstPresentatieFiletimeListDropDown()
{
    frmTekstPresentatiePageControl->hide();
    ClearTabs();
    FillFileTimeList();
}

void TfrmTekstPresentatie::frmTekstPresentatieChangefontClick()
{
    frmTekstPresentatieFontDialog->setCurrentFont(m_textFont);
    if (frmTekstPresentatieFontDialog->exec() == QDialog::Accepted)
        ApplyFont(frmTekstPresentatieFontDialog->selectedFont());
}

void TfrmTekstPresentatie::ApplyFont(const FontRecord &font)
{
    ApplyFont(FontFromRecord(font));
}

// Storing the font makes later tabs and printing use it too; the loop updates the lists already on
// screen, which findChildren reaches inside their pages.
void TfrmTekstPresentatie::ApplyFont(const QFont &font)
{
    m_textFont = font;
    for (QListWidget *list : frmTekstPresentatiePageControl->findChildren<QListWidget *>())
        list->setFont(m_textFont);
}

void TfrmTekstPresentatie::frmTekstPresentatieAfdrukkenClick()
{
    QWidget *tab = frmTekstPresentatiePageControl->currentWidget();
    auto *list = tab ? tab->findChild<QListWidget *>() : nullptr;
    if (!list)
        return;
    const QString title =
        PrintTitle() + QStringLiteral(": (") +
        frmTekstPresentatiePageControl->tabText(frmTekstPresentatiePageControl->currentIndex()) +
        QStringLiteral(") ") + frmTekstPresentatieFiletimeList->currentText();

    PrintJob job(PrintTarget::application(), title);
    const QFont font = PrinterFont(m_textFont);
    // Measured against the printer, because line height and title width must be in the same units
    // as the page size; screen metrics would split the pages wrongly.
    const QFontMetrics metrics(font, &job.printer());
    const int lineHeight = metrics.height();
    const int perPage = TextPrintLayout::LinesPerPage(job.pageHeight(), lineHeight);
    const int lines = list->count();
    const int pageCount = TextPrintLayout::PageCount(lines, perPage);
    // An empty tab has no page to offer.
    if (pageCount < 1)
        return;
    const auto options = job.askOptions(this, 1, pageCount);
    if (!options)
        return;

    job.setTitle(title);
    if (!job.begin())
        return;
    QPainter &painter = job.painter();
    painter.setFont(font);
    // Centres the title: on a page 4000 wide, a title of 1000 starts at 1500.
    const int titleX = (job.pageWidth() - metrics.horizontalAdvance(title)) / 2;
    bool first = true;
    for (int page : TextPrintLayout::PageSequence(*options, pageCount)) {
        // Starts a new page only between pages, so the output doesn't open with a blank one.
        if (!first)
            job.newPage();
        first = false;
        // drawText places the baseline, so the ascent is added to the top of the row. The title is
        // in row 3, counted from 0.
        painter.drawText(titleX, 3 * lineHeight + metrics.ascent(), title);
        // Pages count from 1 and list rows from 0. With 120 lines and 50 per page, page 3 runs
        // from 100 up to but not including min(150, 120) = 120.
        const int start = (page - 1) * perPage;
        const int stop = std::min(page * perPage, lines);
        for (int i = start; i < stop; ++i) {
            const int n = i - start;
            // Row n restarts at 0 on each page, and the offset of 6 leaves rows 4 and 5 blank
            // below the title.
            painter.drawText(100, (n + 6) * lineHeight + metrics.ascent(), list->item(i)->text());
        }
    }
    job.end();
}

void TfrmTekstPresentatie::Activated()
{
    EnablePrintOnlyCommands();
}

void TfrmTekstPresentatie::closeEvent(QCloseEvent *event)
{
    // A refused close keeps the times, so the combo box of the still open window goes on matching
    // them.
    if (!AcceptClose(event))
        return;
    m_fileTimes.clear();
}
