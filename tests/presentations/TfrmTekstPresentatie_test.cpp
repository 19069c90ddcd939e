/*
 * Opens the forecast text window on files and database rows laid out by a fixture, then checks its
 * tabs, lists, message boxes, frame commands and printed PDF pages. The fixture imports three
 * short-term texts for one time and points the application-wide print target at a temporary
 * folder. A test that alters files, rows or the frame's area does so before opening the window,
 * unless rereading is what it checks. Two parameterised suites extend the fixture: one puts region
 * 3's text out of reach, the other prints numbered lines and reads the PDF back page by page.
 */
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "platform/report/PrintJob.h"
#include "platform/report/PrintTarget.h"
#include "platform/text/Cp1252.h"
#include "presentations/PrinterFont.h"
#include "presentations/TfrmTekstPresentatie.h"
#include "presentations/components/DropDownCombo.h"
#include "tests/fixtures/ForecastTextWriter.h"
#include "tests/presentations/PresentationData.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using testsupport::FakeMainFrame;
using testsupport::PdfFile;

namespace {

// Used both as the window's print title and as the start of the PDF title the print test expects,
// so the two can't drift apart.
const QString kShort = QStringLiteral("3-Uurlijkse verwachting");

// Short-term texts of regions 12 (unknown to the stations), 7 and 3, imported in that order.
class TextWindow : public PresentationData
{
protected:
    void SetUp() override
    {
        PresentationData::SetUp();
        makeStations({{3, "Drenthe"}, {7, "Noord-Holland"}});
        // Descending on purpose: the tabs are expected as 3, 7, 12, so a window that kept the
        // import order would fail.
        importTexts(DataKind::ShortTexts, {12, 7, 3}, m_now);
        // A fatal failure in SetUp keeps the test body from running, so nothing prints to a folder
        // that doesn't exist.
        ASSERT_TRUE(m_pdf.isValid());
        // The target outlives a single test. Setting both folder and options here stops one test
        // from inheriting another's, such as the empty options of the cancelled print.
        PrintTarget::application().printToPdf(m_pdf.path());
        PrintTarget::application().presetOptions(PrintOptions{});
    }

    // The window must be shown here: Qt reports children of a hidden window as not visible, and
    // many tests check isVisible(). The caller owns the window.
    std::unique_ptr<TfrmTekstPresentatie> open(int type = 0)
    {
        auto window = std::make_unique<TfrmTekstPresentatie>(m_frame, type, m_module.get(),
                                                             m_stations.get(), m_font);
        window->SetPrintTitle(type == 0 ? kShort : QStringLiteral("Dagelijkse verwachting"));
        window->show();
        return window;
    }

    // Built from the same region and time as the import in SetUp, so writing to this path replaces
    // an imported file.
    QString textPath(int region) const
    {
        return folderOf(DataKind::ShortTexts) + textFileName(DataKind::ShortTexts, region, m_now);
    }

    static QStringList tabCaptions(const TfrmTekstPresentatie &w)
    {
        QStringList captions;
        for (int i = 0; i < w.frmTekstPresentatiePageControl->count(); ++i)
            captions << w.frmTekstPresentatiePageControl->tabText(i);
        return captions;
    }

    // k is the tab's position counted from 1, not the region: with the texts of SetUp, 1 is region
    // 3 and 3 is region 12. A missing list yields a marker line, so a comparison fails with a
    // readable message instead of a null pointer crash.
    static QStringList lines(const TfrmTekstPresentatie &w, int k)
    {
        auto *list = w.findChild<QListWidget *>(QStringLiteral("frmTekstPresentatieLb%1").arg(k));
        QStringList texts;
        if (!list)
            return {QStringLiteral("<no list %1>").arg(k)};
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    static QStringList writtenLines(int region, double issue)
    {
        // Decoded from the generator's bytes, so the expectation goes through the same code page
        // as the file.
        QString text = cp1252::decode(ForecastTextWriter::text(region, issue, false));
        // Drops the final line break. Otherwise "a\r\nb\r\n" would split into "a", "b" and an
        // extra empty line.
        text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }

    // "Regel 0001" to "Regel <count>", as region 3's text.
    void writeNumberedLines(int count)
    {
        // The break goes only between lines, so the file holds exactly count lines. Call this
        // before open(), which reads the file.
        QStringList text;
        for (int i = 1; i <= count; ++i)
            text << QStringLiteral("Regel %1").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(testsupport::writeFile(textPath(3), cp1252::encode(text.join("\r\n"))));
    }

    // The lines per page of the PDF printer in the window's font, worked out as a reader of the
    // page would: page height by line height, eight lines kept.
    int linesPerPage()
    {
        // A target of its own, with its own subfolder, leaves the application target's lastPdf()
        // and the files counted by pdfFiles() alone.
        PrintTarget target;
        target.printToPdf(m_pdf.path() + "/probe");
        PrintJob job(target);
        // Measured on the printer, not the screen, so the line height is in the same units as the
        // page height. A page of 6000 with lines of 100 would give 60 - 8 = 52; the integer
        // division drops a partly fitting line.
        const QFontMetrics metrics(PrinterFont(FontFromRecord(m_font)), &job.printer());
        return job.pageHeight() / metrics.height() - 8;
    }

    // Looks only at the folder itself, not below it, so output under "probe" doesn't count as a
    // print.
    QStringList pdfFiles() const { return QDir(m_pdf.path()).entryList({"*.pdf"}, QDir::Files); }

    // Members of the fixture outlive the windows, which are locals of the test bodies and are
    // handed this frame and font.
    FakeMainFrame m_frame;
    FontRecord m_font = FontRecord::Default();
    QTemporaryDir m_pdf;
};

TEST_F(TextWindow, ShowsATabPerRegionInRegioOrder)
{
    // Set before opening, because the window is expected to fill the frame's area from its top
    // left corner.
    m_frame.areaWidth = 900;
    m_frame.areaHeight = 640;
    auto w = open();
    EXPECT_EQ(w->size(), QSize(900, 640));
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(w->frmTekstPresentatieL1->text(), QStringLiteral("Verwachting gemaakt op:"));
    EXPECT_EQ(w->frmTekstPresentatieChangefont->text(), QStringLiteral("Wijzig &lettertype"));
    EXPECT_EQ(w->frmTekstPresentatieAfdrukken->text(), QStringLiteral("Af&drukken..."));
    EXPECT_EQ(w->frmTekstPresentatieFiletimeList->count(), 1);
    EXPECT_EQ(w->frmTekstPresentatieFiletimeList->currentText(), "zondag 10 mrt 2024 12:00");

    // Region 12 has no station, so its tab shows the bare number.
    EXPECT_EQ(tabCaptions(*w), QStringList({"Drenthe", "Noord-Holland", "12"}));
    EXPECT_NE(w->findChild<QWidget *>("frmTekstPresentatiePc3"), nullptr);
    EXPECT_EQ(lines(*w, 1), writtenLines(3, m_now));
    EXPECT_EQ(lines(*w, 3), writtenLines(12, m_now));
    // The degree sign is a single byte in code page 1252 and invalid alone in UTF-8, so this fails
    // if the file is read in the wrong encoding.
    EXPECT_TRUE(lines(*w, 2).join("\n").contains(QStringLiteral("°C")));
    EXPECT_EQ(w->findChild<QListWidget *>("frmTekstPresentatieLb2")->font(),
              FontFromRecord(m_font));
    EXPECT_TRUE(w->frmTekstPresentatiePageControl->isVisible());
    EXPECT_FALSE(w->frmTekstPresentatieL2->isVisible());
    EXPECT_TRUE(m_recorder.boxes().isEmpty());
    testsupport::keepScreenshot(w.get(), "trv-text-window");
}

TEST_F(TextWindow, LongTermTypeReadsTheLongTermTexts)
{
    // Six hours before the short-term texts, so both the single tab and the time 06:00 show that
    // those texts are not mixed in.
    importTexts(DataKind::LongTexts, {7}, AddHours(m_now, -6));
    auto w = open(1);
    EXPECT_EQ(tabCaptions(*w), QStringList({"Noord-Holland"}));
    EXPECT_EQ(w->frmTekstPresentatieFiletimeList->currentText(), "zondag 10 mrt 2024 06:00");
    EXPECT_TRUE(lines(*w, 1).first().contains("lange termijn"));
}

// What stands where region 3's file should be.
struct RefusedCase
{
    const char *name;
    // Runs before the window opens, with the path of region 3's imported file.
    std::function<void(TextWindow &, const QString &path)> spoil;
    QString fileName; // the row's FileName afterwards, empty for unchanged
};

// The helpers are public and static so that the table below, outside the class, can take their
// addresses.
class TextRefused : public TextWindow, public testing::WithParamInterface<RefusedCase>
{
public:
    // Root reads any file: a folder in the file's place cannot be read by anyone.
    static void folderInItsPlace(TextWindow &, const QString &path)
    {
        // The file has to go first: mkpath can't create a folder where a file of that name stands.
        QFile::remove(path);
        QDir().mkpath(path);
    }
    static void removed(TextWindow &, const QString &path) { QFile::remove(path); }
    // A readable file outside the text folder that the name points at.
    static void outside(TextWindow &, const QString &path)
    {
        // One level above the text folder, where "../x" leads from inside it. Region 3's own file
        // stays intact, so only the name can cause the refusal.
        testsupport::writeFile(QFileInfo(path).absolutePath() + "/../x", "buiten de map\r\n");
    }
};

const RefusedCase refusedCases[] = {
    {"unreadable_file", &TextRefused::folderInItsPlace, {}},
    {"missing_file", &TextRefused::removed, {}},
    {"name_leaving_the_folder", &TextRefused::outside, QStringLiteral("../x")},
};

TEST_P(TextRefused, SaysGeneralReadErrorKeepsTheTabEmptyAndReadsTheNext)
{
    const RefusedCase &c = GetParam();
    c.spoil(*this, textPath(3));
    if (!c.fileName.isEmpty()) {
        ASSERT_TRUE(
            m_module->NimbarDatabase
                .execute("update TextSrt set FileName = '" + c.fileName + "' where Regio = 3")
                .ok());
    }
    // The message is expected to show the folder followed by the name as stored, so the third case
    // ends in "../x" and is not resolved to a shorter path.
    const QString shown =
        folderOf(DataKind::ShortTexts) +
        (c.fileName.isEmpty() ? textFileName(DataKind::ShortTexts, 3, m_now) : c.fileName);

    auto w = open();
    EXPECT_EQ(m_recorder.boxes(), QStringList{"Fout| Algemene leesfout  : (" + shown + ") "});
    // The refused region keeps its tab and its place; only its list is empty, and regions 7 and 12
    // still follow.
    EXPECT_EQ(tabCaptions(*w), QStringList({"Drenthe", "Noord-Holland", "12"}));
    EXPECT_TRUE(lines(*w, 1).isEmpty());
    EXPECT_EQ(lines(*w, 2), writtenLines(7, m_now));
    EXPECT_TRUE(w->frmTekstPresentatiePageControl->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, TextRefused, testing::ValuesIn(refusedCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Unlike a single refused file, which leaves the tabs visible, three files of zero bytes hide
// them: the tabs are made, but the no-data label takes their place.
TEST_F(TextWindow, AllFilesEmptySaysNoDataThoughTabsExist)
{
    for (int region : {3, 7, 12})
        ASSERT_TRUE(testsupport::writeFile(textPath(region), QByteArray()));
    auto w = open();
    EXPECT_EQ(w->frmTekstPresentatiePageControl->count(), 3);
    EXPECT_FALSE(w->frmTekstPresentatiePageControl->isVisible());
    EXPECT_TRUE(w->frmTekstPresentatieL2->isVisible());
    EXPECT_EQ(w->frmTekstPresentatieL2->text(), QStringLiteral("Geen data aanwezig"));
    testsupport::keepScreenshot(w.get(), "trv-text-window-no-data");
}

// SetUp imports short-term texts only, so type 1 finds no times. Printing without a tab must then
// write no file.
TEST_F(TextWindow, NoForecastTimesLeavesTheListEmptyAndSaysNoData)
{
    auto w = open(1);
    EXPECT_EQ(w->frmTekstPresentatieFiletimeList->count(), 0);
    EXPECT_EQ(w->frmTekstPresentatiePageControl->count(), 0);
    EXPECT_TRUE(w->frmTekstPresentatieL2->isVisible());
    w->Print();
    EXPECT_TRUE(pdfFiles().isEmpty());
}

TEST_F(TextWindow, DroppingTheListDownAndChoosingAgainReadsTheFilesAsTheyAreNow)
{
    auto w = open();
    ASSERT_TRUE(testsupport::writeFile(textPath(3), "Nieuwe tekst\r\nTweede regel\r\n"));
    // Three hours earlier, so it becomes the second entry and 12:00 stays at index 0.
    importTexts(DataKind::ShortTexts, {7}, AddHours(m_now, -3));
    // Unchanged until the list is opened again.
    EXPECT_EQ(lines(*w, 1), writtenLines(3, m_now));

    DropDownCombo *list = w->frmTekstPresentatieFiletimeList;
    list->showPopup();
    EXPECT_EQ(w->frmTekstPresentatiePageControl->count(), 0);
    EXPECT_FALSE(w->frmTekstPresentatiePageControl->isVisible());
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentIndex(), 0);
    // Confirms the entry that is already current. The index doesn't change, yet the files must be
    // read again.
    QTest::keyClick(list->view(), Qt::Key_Return);
    EXPECT_FALSE(list->view()->isVisible());

    EXPECT_EQ(list->currentText(), "zondag 10 mrt 2024 12:00");
    EXPECT_EQ(tabCaptions(*w), QStringList({"Drenthe", "Noord-Holland", "12"}));
    EXPECT_EQ(lines(*w, 1), QStringList({"Nieuwe tekst", "Tweede regel"}));
    EXPECT_TRUE(w->frmTekstPresentatiePageControl->isVisible());

    list->showPopup();
    // Moves to the 09:00 entry, for which only region 7 was imported.
    list->view()->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list->view(), Qt::Key_Return);
    EXPECT_EQ(tabCaptions(*w), QStringList({"Noord-Holland"}));
}

TEST_F(TextWindow, AFontChosenInOneWindowStaysThere)
{
    const QByteArray stored = m_font.ToBytes();
    auto first = open();
    auto second = open();
    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPointSize(14);
    // Registered before the trigger, because the modal dialog holds up trigger() until it is
    // closed.
    testsupport::whenModal<QFontDialog>([&](QFontDialog *dialog) {
        EXPECT_EQ(dialog->currentFont().pointSize(), FontFromRecord(m_font).pointSize());
        dialog->setCurrentFont(chosen);
        dialog->accept();
    });
    first->frmTekstPresentatieChangefont->trigger();

    EXPECT_EQ(first->TextFont().pointSize(), 14);
    for (QListWidget *list : first->findChildren<QListWidget *>())
        EXPECT_EQ(list->font().pointSize(), 14);
    EXPECT_EQ(second->TextFont(), FontFromRecord(m_font));
    for (QListWidget *list : second->findChildren<QListWidget *>())
        EXPECT_EQ(list->font(), FontFromRecord(m_font));
    // The window works on its own font; the record it was opened with must keep the same bytes.
    EXPECT_EQ(m_font.ToBytes(), stored);

    // A cancelled dialog changes nothing.
    testsupport::whenModal<QFontDialog>([&](QFontDialog *dialog) {
        dialog->setCurrentFont(FontFromRecord(m_font));
        dialog->reject();
    });
    first->frmTekstPresentatieChangefont->trigger();
    EXPECT_EQ(first->TextFont().pointSize(), 14);

    // The frame's text settings command gives every window the store's font.
    FontRecord record = FontRecord::Default();
    // Size and height describe the same font: 12 points at 96 dots per inch are 12 * 96 / 72 = 16
    // pixels, negative for character height.
    record.Size = 12;
    record.Height = -16;
    second->ApplyFont(record);
    EXPECT_EQ(second->TextFont().pointSize(), 12);
    EXPECT_EQ(second->findChild<QListWidget *>("frmTekstPresentatieLb1")->font().pointSize(), 12);
}

TEST_F(TextWindow, ActivationAndClosingSwitchTheFrameCommands)
{
    auto w = open();
    // Drops what opening the window logged, so the exact list below holds only the calls of
    // Activated().
    m_frame.calls.clear();
    w->Activated();
    EXPECT_EQ(m_frame.calls,
              QStringList({"EnableZoomCommands(0)", "EnableNotStretched(0)", "CheckNotStretched(0)",
                           "EnableFilmCommands(0)", "EnablePrintCommands(1)"}));
    EXPECT_FALSE(m_frame.zoom);
    EXPECT_FALSE(m_frame.notStretchedEnabled);
    EXPECT_FALSE(m_frame.notStretchedChecked);
    EXPECT_FALSE(m_frame.play || m_frame.stop || m_frame.steps);
    EXPECT_TRUE(m_frame.print);
    m_frame.calls.clear();
    w->close();
    EXPECT_EQ(m_frame.calls, QStringList{"DisableViewCommands()"});
}

struct PageCase
{
    const char *name;
    int extraLines; // beyond one page's
    // No value stands for a print dialog that was cancelled.
    std::optional<PrintOptions> options;
    // The first line printed on each page, by its number; empty for no print at all.
    QList<int> firstLines;
};

class TextPrint : public TextWindow, public testing::WithParamInterface<PageCase>
{
};

// 1 marks a full first page; -1 marks the page with the leftover line, whose number depends on the
// font and is known only at run time. Copies not collated repeat each page in turn, while collated
// ones repeat the pair.
const PageCase pageCases[] = {
    {"exactly_a_page", 0, PrintOptions{}, {1}},
    {"one_line_more", 1, PrintOptions{}, {1, -1}},
    {"three_copies_not_collated", 1, PrintOptions{true, 0, 0, 3, false}, {1, 1, 1, -1, -1, -1}},
    {"three_copies_collated", 1, PrintOptions{true, 0, 0, 3, true}, {1, -1, 1, -1, 1, -1}},
    {"cancelled", 1, std::nullopt, {}},
};

TEST_P(TextPrint, PrintsTheActiveTabInPagesOfTheLinesThatFit)
{
    const PageCase &c = GetParam();
    const int perPage = linesPerPage();
    // Guards the computed count: a tiny or negative one would make the page checks meaningless.
    ASSERT_GT(perPage, 10);
    writeNumberedLines(perPage + c.extraLines);
    // Replaces the default options from SetUp, and must come before Print().
    PrintTarget::application().presetOptions(c.options);
    auto w = open();
    ASSERT_EQ(w->frmTekstPresentatiePageControl->tabText(0), "Drenthe");
    w->Print();

    if (c.firstLines.isEmpty()) {
        EXPECT_TRUE(pdfFiles().isEmpty());
        return;
    }
    // Copies are pages within one document, so even three copies give one file.
    ASSERT_EQ(pdfFiles().size(), 1);
    const PdfFile pdf(PrintTarget::application().lastPdf());
    const QString title = kShort + ": (Drenthe) zondag 10 mrt 2024 12:00";
    EXPECT_EQ(pdf.title(), title);
    // Fatal, because the loop below uses the page number as an index into firstLines.
    ASSERT_EQ(pdf.pageCount(), c.firstLines.size());
    const auto line = [](int n) { return QStringLiteral("Regel %1").arg(n, 4, 10, QChar('0')); };
    for (int page = 1; page <= pdf.pageCount(); ++page) {
        QStringList texts;
        // Blank lines in the extracted text are skipped, so the counts below cover only the title
        // and the text lines.
        for (const QString &text : pdf.pageText(page).split('\n')) {
            if (!text.trimmed().isEmpty())
                texts << text;
        }
        ASSERT_GE(texts.size(), 2) << page;
        EXPECT_EQ(texts[0].trimmed(), title) << page;
        if (c.firstLines[page - 1] == 1) {
            EXPECT_EQ(texts[1].trimmed(), line(1)) << page;
            // The title comes on top of the text lines: with 52 lines to a page, 53 texts ending
            // in "Regel 0052". The leftover page then holds the title and "Regel 0053".
            EXPECT_EQ(texts.size(), perPage + 1) << page;
            EXPECT_EQ(texts.last().trimmed(), line(perPage)) << page;
        } else {
            // The second page: the one line left over under the repeated title.
            EXPECT_EQ(texts.size(), 2) << page;
            EXPECT_EQ(texts[1].trimmed(), line(perPage + 1)) << page;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextPrint, testing::ValuesIn(pageCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
