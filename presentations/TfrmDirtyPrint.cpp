/*
 * Shows the forecast text for a chosen forecast run and region, and prints what is on screen. The
 * choices form a chain: the run decides which places are listed, and run and place together decide
 * the text, so the fill functions have to be called in that order. Beside each combo box stands a
 * list of keys, m_fileTimes and m_stations, whose indexes match the entries of the box. Printing
 * reads the text widget and does not query the source again.
 */
#include "presentations/TfrmDirtyPrint.h"

#include "core/widgets/StandardWidgets.h"
#include "platform/report/PrintJob.h"
#include "platform/report/PrintTarget.h"
#include "presentations/PrinterFont.h"
#include "presentations/components/DropDownCombo.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

TfrmDirtyPrint::TfrmDirtyPrint(QWidget *owner, const DirtyPrintSources &sources)
    : QDialog(owner), m_text(sources)
{
    setObjectName(QStringLiteral("frmDirtyPrint"));
    resize(789, 696);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QWidget(this);
    auto *lists = new QHBoxLayout(top);
    lists->setContentsMargins(0, 0, 0, 0);
    frmDirtyPrintL1 = new QLabel(top);
    frmDirtyPrintL1->setObjectName(QStringLiteral("frmDirtyPrintL1"));
    lists->addWidget(frmDirtyPrintL1);
    frmDirtyPrintFiletimeList = new DropDownCombo(top);
    frmDirtyPrintFiletimeList->setObjectName(QStringLiteral("frmDirtyPrintFiletimeList"));
    frmDirtyPrintFiletimeList->setMinimumWidth(233);
    lists->addWidget(frmDirtyPrintFiletimeList);
    lists->addSpacing(16);
    frmDirtyPrintL2 = new QLabel(top);
    frmDirtyPrintL2->setObjectName(QStringLiteral("frmDirtyPrintL2"));
    lists->addWidget(frmDirtyPrintL2);
    frmDirtyPrintRegionList = new DropDownCombo(top);
    frmDirtyPrintRegionList->setObjectName(QStringLiteral("frmDirtyPrintRegionList"));
    frmDirtyPrintRegionList->setMinimumWidth(200);
    lists->addWidget(frmDirtyPrintRegionList);
    lists->addStretch();
    layout->addWidget(top);

    mmDirtyPrint = new QPlainTextEdit(this);
    mmDirtyPrint->setObjectName(QStringLiteral("mmDirtyPrint"));
    mmDirtyPrint->setReadOnly(true);
    mmDirtyPrint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without wrapping, each line of text stays one line on screen, as it does in print, where
    // each text block is drawn as a single line.
    mmDirtyPrint->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier"));
    // Set in pixels for the screen; PrinterFont turns this into points before printing.
    courier.setPixelSize(13);
    courier.setFixedPitch(true);
    // If Courier is not installed, the hint steers Qt to another typewriter face, so that text
    // aligned with blanks still lines up.
    courier.setStyleHint(QFont::TypeWriter);
    mmDirtyPrint->setFont(courier);
    layout->addWidget(mmDirtyPrint, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    btnPrintDirtyPrint = new QPushButton(this);
    btnPrintDirtyPrint->setObjectName(QStringLiteral("btnPrintDirtyPrint"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter elsewhere in the
    // dialog could then start a print. The close button is set the same way.
    btnPrintDirtyPrint->setAutoDefault(false);
    bottom->addWidget(btnPrintDirtyPrint);
    btnCancelDirtyPrint = new QPushButton(this);
    btnCancelDirtyPrint->setObjectName(QStringLiteral("btnCancelDirtyPrint"));
    btnCancelDirtyPrint->setAutoDefault(false);
    bottom->addWidget(btnCancelDirtyPrint);
    layout->addLayout(bottom);

    setWindowTitle(QStringLiteral("Weersverwachtingen afdrukken"));
    frmDirtyPrintL1->setText(QStringLiteral("Verwachting gemaakt op:"));
    frmDirtyPrintL2->setText(QStringLiteral("Regio:"));
    btnPrintDirtyPrint->setText(QStringLiteral("Afdrukken"));
    btnCancelDirtyPrint->setText(QStringLiteral("Sluiten"));

    connect(frmDirtyPrintFiletimeList, &DropDownCombo::DropDown, this,
            &TfrmDirtyPrint::frmDirtyPrintFiletimeListDropDown);
    connect(frmDirtyPrintFiletimeList, &DropDownCombo::Change, this,
            &TfrmDirtyPrint::frmDirtyPrintFiletimeListChange);
    connect(frmDirtyPrintRegionList, &DropDownCombo::DropDown, this,
            &TfrmDirtyPrint::frmDirtyPrintRegionListDropDown);
    connect(frmDirtyPrintRegionList, &DropDownCombo::Change, this,
            &TfrmDirtyPrint::frmDirtyPrintRegionListChange);
    connect(btnPrintDirtyPrint, &QPushButton::clicked, this,
            &TfrmDirtyPrint::btnPrintDirtyPrintClick);
    connect(btnCancelDirtyPrint, &QPushButton::clicked, this,
            &TfrmDirtyPrint::btnCancelDirtyPrintClick);

    // Without a module the lists and the text stay empty. With one, each call needs the current
    // index that the call before it has set.
    if (sources.module) {
        FillForecastRuns();
        FillPlaces();
        BuildText();
    }
}

TfrmDirtyPrint::~TfrmDirtyPrint() = default;

void TfrmDirtyPrint::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *owner = parentWidget()) {
        const QRect frame = owner->window()->frameGeometry();
        // Moves the middle of the dialog onto the middle of the owner's window. At the initial
        // size of 789 by 696 the own centre is (394, 347), so an owner centred on (800, 500) puts
        // the dialog at (406, 153). Without a parent the position is left to the system.
        move(frame.center() - rect().center());
    }
}

void TfrmDirtyPrint::FillForecastRuns()
{
    frmDirtyPrintFiletimeList->clear();
    // Emptied together with the combo box and refilled in the same loop: entry i of the box must
    // belong to m_fileTimes[i].
    m_fileTimes.clear();
    for (const DirtyPrintText::Run &run : m_text.ForecastRuns()) {
        m_fileTimes << run.fileTime;
        frmDirtyPrintFiletimeList->addItem(run.text);
    }
    // Each refill makes the first run current; -1 marks an empty list, which FillPlaces and
    // BuildText check for.
    frmDirtyPrintFiletimeList->setCurrentIndex(m_fileTimes.isEmpty() ? -1 : 0);
}

void TfrmDirtyPrint::FillPlaces()
{
    frmDirtyPrintRegionList->clear();
    m_stations.clear();
    const int run = frmDirtyPrintFiletimeList->currentIndex();
    // With no valid run, both the box and m_stations stay empty, so BuildText finds no place and
    // shows nothing.
    if (run < 0 || run >= m_fileTimes.size())
        return;
    for (const DirtyPrintText::Place &place : m_text.Places(m_fileTimes[run])) {
        m_stations << place.station;
        frmDirtyPrintRegionList->addItem(place.text);
    }
    frmDirtyPrintRegionList->setCurrentIndex(m_stations.isEmpty() ? -1 : 0);
}

void TfrmDirtyPrint::BuildText()
{
    // Cleared before the checks, so that the text of an earlier choice does not remain when no run
    // or place is selected.
    mmDirtyPrint->clear();
    const int run = frmDirtyPrintFiletimeList->currentIndex();
    const int place = frmDirtyPrintRegionList->currentIndex();
    if (run < 0 || run >= m_fileTimes.size() || place < 0 || place >= m_stations.size())
        return;
    const QStringList lines = m_text.BuildText(m_fileTimes[run], m_stations[place],
                                               frmDirtyPrintFiletimeList->currentText(),
                                               frmDirtyPrintRegionList->currentText());
    mmDirtyPrint->setPlainText(lines.join(QLatin1Char('\n')));
}

void TfrmDirtyPrint::frmDirtyPrintFiletimeListDropDown()
{
    // Reads the runs again whenever the list opens, so runs added since the dialog was opened
    // appear in it.
    FillForecastRuns();
}

void TfrmDirtyPrint::frmDirtyPrintFiletimeListChange()
{
    // The places belong to the run, so they are listed anew before the text is built; otherwise
    // the text would use a station from the previous run's list.
    FillPlaces();
    BuildText();
}

void TfrmDirtyPrint::frmDirtyPrintRegionListDropDown()
{
    FillPlaces();
}

void TfrmDirtyPrint::frmDirtyPrintRegionListChange()
{
    BuildText();
}

void TfrmDirtyPrint::btnPrintDirtyPrintClick()
{
    SetBusyCursor(true);
    PrintJob job(PrintTarget::application());
    // Set before begin(), so that it already applies to the first page.
    job.setOrientation(QPageLayout::Portrait);
    const QFont font = PrinterFont(mmDirtyPrint->font());
    // The painter is used and the job ended only after a successful start; on failure the code
    // goes straight on to the message below.
    const bool started = job.begin();
    if (started) {
        QPainter &painter = job.painter();
        painter.setFont(font);
        // Measured for the printer and not the screen: at the printer's resolution a line is many
        // more dots high, and screen metrics would print the lines over each other.
        const QFontMetrics metrics(font, &job.printer());
        int i = 0;
        for (QTextBlock block = mmDirtyPrint->document()->firstBlock(); block.isValid();
             block = block.next(), ++i)
            painter.drawText(20, i * metrics.height() + metrics.ascent(), block.text());
        job.end();
    }
    // Restored before the message box, which waits for the user and should not show a busy cursor.
    SetBusyCursor(false);
    // Without a printer the click would otherwise seem to do nothing.
    if (!started)
        ShowMessageBox(QStringLiteral("Afdrukken is mislukt: de printer kon niet worden geopend."),
                       QStringLiteral("Fout"), false, 2);
}

void TfrmDirtyPrint::btnCancelDirtyPrintClick()
{
    reject();
}
