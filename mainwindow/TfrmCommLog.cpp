/*
 * Shows log lines in a list that holds a bounded number of them, and lets the user save or clear
 * them and set the debug level. Each line goes through AddLine to the row-size delegate and then
 * to the list, which repaints only while the window can be seen. The show, hide and state events
 * switch that painting on and off. A new debug level goes to the current program settings, to
 * their file and then to the sink, if one is set.
 */
#include "mainwindow/TfrmCommLog.h"

#include "core/Errorhandling.h"
#include "core/FormatDateTime.h"
#include "core/ProgramSettings.h"
#include "core/TInit.h"
#include "core/TSysInfo.h"
#include "platform/files/AtomicFile.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QStandardPaths>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

TfrmCommLog *frmCommLog = nullptr;

// Every line of the log is one line of text in one font, so all rows take the size of the
// widest line met: the view lays them out as cheaply as rows of one size, and its scroll bar
// reaches the end of every line. The lines added are measured when the view next lays its rows
// out, not one by one as they come.
class UniformLineDelegate : public QStyledItemDelegate
{
public:
    // keep: how many of the last lines the list holds.
    UniformLineDelegate(int keep, QObject *parent) : QStyledItemDelegate(parent), m_keep(keep) {}

    // Keeps the text until the next sizeHint. The backlog is cut to the same number of lines as
    // the list, since older ones have left the list as well: after 5000 lines without a layout
    // only the last 2000 are measured.
    void Added(const QString &text)
    {
        m_added << text;
        if (m_added.size() > m_keep)
            m_added.removeFirst();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Once a size is known and nothing waits, the answer costs no measuring, whichever row is
        // asked for.
        if (m_size.isValid() && m_added.isEmpty())
            return m_size;
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        QString widest = row.text;
        // Starts from the row asked for, so the first call has a text to measure even when nothing
        // waits.
        int advance = row.fontMetrics.horizontalAdvance(widest);
        for (const QString &text : std::as_const(m_added)) {
            if (const int width = row.fontMetrics.horizontalAdvance(text); width > advance) {
                widest = text;
                advance = width;
            }
        }
        // These lines are now part of the size and must not be measured again. The members are
        // mutable because sizeHint is const.
        m_added.clear();
        row.text = widest;
        const QStyle *style = row.widget ? row.widget->style() : QApplication::style();
        // Only the widest text goes through the style, which adds its margins; comparing plain
        // text widths before that is much cheaper.
        const QSize needed =
            style->sizeFromContents(QStyle::CT_ItemViewItem, &row, QSize(), row.widget);
        // The size only grows. Removing the widest line or clearing the list doesn't make the rows
        // narrower again.
        m_size = m_size.isValid() ? m_size.expandedTo(needed) : needed;
        return m_size;
    }

private:
    int m_keep;
    mutable QStringList m_added; // not measured yet
    mutable QSize m_size;
};

TfrmCommLog::TfrmCommLog(TInit *init, QWidget *parent) : QWidget(parent, Qt::Window), m_init(init)
{
    setObjectName(QStringLiteral("frmCommLog"));
    setWindowTitle(QStringLiteral("Communicatie log"));
    resize(394, 517);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgctrlLog"));
    tbshtLog = new QWidget;
    tbshtLog->setObjectName(QStringLiteral("tbshtLog"));
    m_pages->addTab(tbshtLog, QStringLiteral("Log"));
    lbLog = new QListWidget(tbshtLog);
    lbLog->setObjectName(QStringLiteral("lbLog"));
    lbLog->setSelectionMode(QAbstractItemView::SingleSelection);
    // Promises the view that all rows have one size, which holds only because the delegate gives
    // the same size for each of them.
    lbLog->setUniformItemSizes(true);
    lbLog->setTextElideMode(Qt::ElideNone);
    lbLog->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The list is the parent and so deletes the delegate; setItemDelegate takes no ownership. Its
    // limit must equal that of AddLine.
    m_lines = new UniformLineDelegate(kMaxLines, lbLog);
    lbLog->setItemDelegate(m_lines);
    auto *tabLayout = new QVBoxLayout(tbshtLog);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(lbLog);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    pupMnu = new QMenu(this);
    pupMnu->setObjectName(QStringLiteral("pupMnu"));
    mnuSaveToFile = pupMnu->addAction(QStringLiteral("&Opslaan als..."));
    mnuSaveToFile->setObjectName(QStringLiteral("mnuSaveToFile"));
    mnuStayOnTop = pupMnu->addAction(QStringLiteral("Altijd op voorgrond"));
    mnuStayOnTop->setObjectName(QStringLiteral("mnuStayOnTop"));
    mnuStayOnTop->setCheckable(true);
    mnuDebugLevel = pupMnu->addAction(QStringLiteral("Debug Niveau..."));
    mnuDebugLevel->setObjectName(QStringLiteral("mnuDebugLevel"));
    connect(mnuSaveToFile, &QAction::triggered, this, &TfrmCommLog::mnuSaveToFileClick);
    connect(mnuStayOnTop, &QAction::triggered, this, &TfrmCommLog::mnuStayOnTopClick);
    connect(mnuDebugLevel, &QAction::triggered, this, &TfrmCommLog::mnuDebugLevelClick);
    // Anywhere on the list, below the last line too.
    lbLog->viewport()->installEventFilter(this);
    lbLog->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbLog, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pupMnu->popup(lbLog->mapToGlobal(at)); });

    // Lines added while nobody sees the list cause no painting.
    setListRedraw(false);
}

// With updates off the list still takes new rows but doesn't paint them; switching on asks for one
// repaint to catch up.
void TfrmCommLog::setListRedraw(bool on)
{
    lbLog->setUpdatesEnabled(on);
    if (on)
        lbLog->viewport()->update();
}

void TfrmCommLog::AddLine(const QString &text)
{
    // Comes before addItem, so that a layout caused by the new row already counts its width.
    m_lines->Added(text);
    lbLog->addItem(text);
    while (lbLog->count() > kMaxLines)
        delete lbLog->takeItem(0);
    // Selecting the last line scrolls it into view.
    lbLog->setCurrentRow(lbLog->count() - 1);
}

QStringList TfrmCommLog::Lines() const
{
    QStringList lines;
    lines.reserve(lbLog->count());
    for (int i = 0; i < lbLog->count(); ++i)
        lines << lbLog->item(i)->text();
    return lines;
}

void TfrmCommLog::lbDblClick()
{
    // Clears at once, without a question; lines not saved before are gone.
    lbLog->clear();
}

QString TfrmCommLog::ProposedFileName() const
{
    const double now = m_clock ? m_clock() : TSysInfo::SystemNow();
    return QStringLiteral("Gebruiker") + FormatDateTime(QStringLiteral("yyyymmddhhnn"), now) +
           QStringLiteral(".txt");
}

bool TfrmCommLog::SaveLines(const QString &path)
{
    // UTF-8 with a line feed after every line, the last one too.
    QByteArray bytes;
    for (const QString &line : Lines())
        bytes += line.toUtf8() + '\n';
    if (files::saveAtomically(path, bytes))
        return true;
    ShowLastError(QStringLiteral("Kan het bestand niet opslaan"), path);
    return false;
}

void TfrmCommLog::mnuSaveToFileClick()
{
    QFileDialog dialog(this, QStringLiteral("Opslaan Als..."));
    dialog.setObjectName(QStringLiteral("frmMainSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(
        {QStringLiteral("Tekst (*.txt)"), QStringLiteral("Komma gescheiden tekst (*.csv)")});
    // Completes a name typed without an extension.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        dialog.setDirectory(documents);
    dialog.selectFile(ProposedFileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveLines(dialog.selectedFiles().constFirst());
}

void TfrmCommLog::mnuStayOnTopClick()
{
    // The window flag decides the new state, not the check mark, which is set to match afterwards.
    // setChecked doesn't emit triggered, so this slot isn't run again.
    const bool onTop = !(windowFlags() & Qt::WindowStaysOnTopHint);
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    mnuStayOnTop->setChecked(onTop);
    // Shown again only if it was visible before: a hidden window stays hidden.
    if (shown)
        show(); // changing the flags hides the window
}

void TfrmCommLog::mnuDebugLevelClick()
{
    if (!m_init)
        return;
    ProgramSettings *settings = m_init->GetProgramSettings(TInit::Current);
    bool ok = false;
    // Below 0 even the error lines would be kept back.
    const int level = QInputDialog::getInt(this, QStringLiteral("Debug Niveau"),
                                           QStringLiteral("Geef een waarde voor het debug niveau"),
                                           settings->DebugLevel, 0, 50, 1, &ok);
    if (!ok)
        return;
    // Changes the current settings in place, before the write, so that the file gets the new
    // level. Cancelling the question returns before this point.
    settings->DebugLevel = level;
    m_init->WriteRecordFile(ProgramSettings::kFileName, settings->ToBytes());
    if (m_levelSink)
        m_levelSink(level);
}

void TfrmCommLog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setListRedraw(true);
    // Brings the newest line into view, whatever was added while the window was hidden.
    lbLog->scrollToBottom();
}

void TfrmCommLog::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    setListRedraw(false);
}

void TfrmCommLog::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A minimized window still counts as visible for Qt, so both conditions are needed to stop
    // painting for it.
    if (event->type() == QEvent::WindowStateChange)
        setListRedraw(!(windowState() & Qt::WindowMinimized) && isVisible());
}

bool TfrmCommLog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lbLog->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        lbDblClick();
        // Ends the double click here; the list itself doesn't get it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
