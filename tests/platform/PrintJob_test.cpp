/*
 * Runs print jobs against a target that writes numbered PDF files to a temporary folder, then
 * reads those files back for pages, title and text. Options come from a preset on that target,
 * while a target on the printers opens real Qt dialogs, which a handler set beforehand closes.
 * Previews take the same two ways. The last tests turn job titles into file names.
 */
#include "platform/report/PrintJob.h"
#include "platform/report/PrintPreview.h"
#include "platform/report/PrintTarget.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QChartView>
#include <QLineSeries>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

using testsupport::PdfFile;

namespace {

class PrintJobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, so no test prints to an
        // unusable folder.
        ASSERT_TRUE(m_folder.isValid());
        m_target.printToPdf(m_folder.path());
    }

    // A job as the text window prints one: a line per page below a title.
    bool printPages(PrintJob &job, int pages)
    {
        // The order is begin, draw, newPage between pages, and end. newPage is called one time
        // less than there are pages, since begin already opens the first; three pages take two
        // calls.
        if (!job.begin())
            return false;
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                job.newPage();
            job.painter().drawText(100, 200, QStringLiteral("Regel op blad %1").arg(page));
        }
        return job.end();
    }

    QTemporaryDir m_folder;
    PrintTarget m_target;
};

TEST_F(PrintJobTest, ThreePagesBecomeAThreePagePdfWithTheJobsTitleAndTexts)
{
    PrintJob job(m_target);
    // A PDF puts its strings in round brackets, so the brackets in this title show that they are
    // escaped properly.
    job.setTitle(QStringLiteral("3-Uurlijkse verwachting: (Noord)"));
    ASSERT_TRUE(printPages(job, 3));

    // The file takes its name from the job's number and not from its title.
    const PdfFile pdf(m_folder.filePath("print-1.pdf"));
    ASSERT_TRUE(pdf.exists());
    EXPECT_EQ(pdf.pageCount(), 3);
    EXPECT_EQ(pdf.title(), "3-Uurlijkse verwachting: (Noord)");
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(pdf.pageText(page).contains(QStringLiteral("Regel op blad %1").arg(page)))
            << page;
    EXPECT_TRUE(pdf.pageSize().contains("A4")) << pdf.pageSize().toStdString();
}

TEST_F(PrintJobTest, PageSizeInDevicePixelsFollowsTheOrientation)
{
    PrintJob portrait(m_target);
    PrintJob landscape(m_target);
    // The sizes below are read before begin, so the orientation must count as soon as it is set.
    landscape.setOrientation(QPageLayout::Landscape);

    // A4 at 600 dpi is 4961 by 7016 pixels; the printable area lies within it.
    EXPECT_EQ(portrait.resolution(), 600);
    // The lower bound leaves at most 461 pixels for both margins together, about 19.5 mm at 600
    // dpi.
    EXPECT_GT(portrait.pageWidth(), 4500);
    EXPECT_LE(portrait.pageWidth(), 4961);
    EXPECT_GT(portrait.pageHeight(), portrait.pageWidth());
    EXPECT_EQ(landscape.pageWidth(), portrait.pageHeight());
    EXPECT_EQ(landscape.pageHeight(), portrait.pageWidth());

    ASSERT_TRUE(printPages(landscape, 1));
    const QString size = PdfFile(m_target.lastPdf()).pageSize();
    // This size is in points of 1/72 inch: 297 mm is 842 and 210 mm is 595.
    EXPECT_TRUE(size.startsWith("842 x 595")) << size.toStdString();
}

TEST_F(PrintJobTest, JobsAreNumberedOnAfterTheFilesAlreadyInTheFolder)
{
    // Numbering goes on after the highest number present, here 7, and doesn't fill the gap from 1
    // to 6. The old file must keep its content.
    ASSERT_TRUE(testsupport::writeFile(m_folder.filePath("print-7.pdf"), "old"));
    PrintJob first(m_target);
    ASSERT_TRUE(printPages(first, 1));
    PrintJob second(m_target);
    ASSERT_TRUE(printPages(second, 1));

    EXPECT_EQ(testsupport::readFile(m_folder.filePath("print-7.pdf")), "old");
    EXPECT_EQ(PdfFile(m_folder.filePath("print-8.pdf")).pageCount(), 1);
    EXPECT_EQ(PdfFile(m_folder.filePath("print-9.pdf")).pageCount(), 1);
    EXPECT_EQ(m_target.lastPdf(), m_folder.filePath("print-9.pdf"));
}

TEST_F(PrintJobTest, TheEnvironmentChoosesThePdfFolder)
{
    QTemporaryDir other;
    PrintTarget target;
    {
        // The variable is set only within this block. The target keeps the folder it read until
        // useEnvironment is called again, which then finds no variable and drops the PDF folder.
        testsupport::ScopedEnv env("TARVOLA_PRINT_PDF", other.path());
        target.useEnvironment();
    }
    EXPECT_TRUE(target.isPdf());
    EXPECT_EQ(target.pdfFolder(), other.path());
    target.useEnvironment();
    EXPECT_FALSE(target.isPdf());
}

TEST_F(PrintJobTest, OptionsPresetOnThePdfTargetReachTheCaller)
{
    PrintJob defaults(m_target);
    // No handler for a dialog is set, so the answer has to come from the target itself; a modal
    // dialog would block the test here.
    EXPECT_EQ(defaults.askOptions(nullptr, 1, 5), PrintOptions{});

    const PrintOptions preset{false, 2, 3, 2, true};
    m_target.presetOptions(preset);
    PrintJob job(m_target);
    EXPECT_EQ(job.askOptions(nullptr, 1, 3), preset);
}

TEST_F(PrintJobTest, ACancelledDialogPrintsNothing)
{
    // An empty preset stands for a user who cancels the dialog.
    m_target.presetOptions(std::nullopt);
    PrintJob job(m_target);
    const auto options = job.askOptions(nullptr, 1, 3);
    EXPECT_FALSE(options.has_value());
    // Prints only with options in hand, as a caller must, so the empty folder below follows from
    // the cancel.
    if (options)
        printPages(job, 3);
    EXPECT_TRUE(QDir(m_folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PrintJobTest, ThePrintDialogOnThePrintersIsShownAndItsCancelIsNoOptions)
{
    PrintTarget printers;
    PrintJob job(printers);
    bool shown = false;
    // The handler must be set first, because askOptions doesn't return while its dialog is open.
    testsupport::whenModal<QPrintDialog>([&shown](QPrintDialog *dialog) {
        shown = true;
        dialog->reject();
    });
    EXPECT_FALSE(job.askOptions(nullptr, 1, 4).has_value());
    // Without this check, missing options for some other reason would pass for a cancel.
    EXPECT_TRUE(shown);
}

// The chart takes ownership of the series and the view that of the chart, so the parent's end
// frees them all. The caller must keep the parent alive while it uses the view.
QChartView *makeChart(QWidget *parent)
{
    auto *series = new QLineSeries;
    for (int hour = 0; hour < 24; ++hour)
        series->append(hour, 10 + hour % 7);
    series->setName(QStringLiteral("Luchttemperatuur"));
    auto *chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(QStringLiteral("Verwachting De Bilt"));
    // Has to follow addSeries, since the axes are made to fit the series already in the chart.
    chart->createDefaultAxes();
    auto *view = new QChartView(chart, parent);
    view->resize(800, 400);
    return view;
}

TEST_F(PrintJobTest, AWidgetPreviewOfAChartIsOnePageWithTheChartsTexts)
{
    QWidget window;
    QChartView *view = makeChart(&window);
    window.resize(820, 420);
    window.show();
    printpreview::showWidget(m_target, QStringLiteral("Grafiek"), view);

    const PdfFile pdf(m_target.lastPdf());
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_EQ(pdf.title(), "Grafiek");
    // Finding the words in the PDF shows that the chart is printed as text and not as a bitmap.
    const QString text = pdf.text();
    EXPECT_TRUE(text.contains("Verwachting De Bilt")) << text.toStdString();
    EXPECT_TRUE(text.contains("Luchttemperatuur")) << text.toStdString();
}

TEST_F(PrintJobTest, OnThePrintersThePreviewIsAModalDialogOverThePages)
{
    PrintTarget printers;
    int painted = 0;
    bool shown = false;
    // Set before showPages for the same reason as with the print dialog: the preview is modal.
    testsupport::whenModal<QPrintPreviewDialog>([&shown](QPrintPreviewDialog *dialog) {
        shown = true;
        dialog->reject();
    });
    printpreview::showPages(printers, QStringLiteral("Voorbeeld"), std::nullopt,
                            [&painted](PrintJob &job) {
                                ++painted;
                                job.painter().drawText(100, 100, QStringLiteral("blad"));
                            });
    EXPECT_TRUE(shown);
    // The preview may ask for its pages more than once, so only a minimum is checked.
    EXPECT_GE(painted, 1);
    EXPECT_TRUE(QDir(m_folder.path()).entryList(QDir::Files).isEmpty());
}

struct FileNameCase
{
    // The title is read as UTF-8.
    const char *name;
    const char *title;
    const char *fileName;
};

class FileNames : public testing::TestWithParam<FileNameCase>
{
};

// What the print dialog offers to save under: no colon, slash or run of blanks, nothing
// between the name and ".pdf", and a time's colon kept readable.
TEST_P(FileNames, AreNamesAFileSystemAndAUserAreAtEaseWith)
{
    EXPECT_EQ(PrintJob::fileNameFor(QString::fromUtf8(GetParam().title)).toStdString(),
              GetParam().fileName);
}

// Removed characters leave blanks that are then run together, so "Neerslag / 6 uur" becomes
// "Neerslag 6 uur". The colon in 04:30 turns into a dot while the one after a word goes. A title
// with nothing left falls back to "print".
const FileNameCase fileNameCases[] = {
    {"caption_with_colon_and_blanks", "Uurlijkse waarnemingen:   220  ",
     "Uurlijkse waarnemingen 220.pdf"},
    {"time_of_day", "Radar NL 17-12-2026 04:30", "Radar NL 17-12-2026 04.30.pdf"},
    {"slashes_and_wildcards", "Neerslag / 6 uur * ? \"x\" <y> |z|",
     "Neerslag 6 uur x y z.pdf"},
    {"brackets_keep_their_text", "Temperatuur ( 2 m )", "Temperatuur (2 m).pdf"},
    {"trailing_dots", "Verwachting...", "Verwachting.pdf"},
    {"control_characters", "Tekst\tmet\nregels", "Tekst met regels.pdf"},
    {"nothing_left", " : / ", "print.pdf"},
};

INSTANTIATE_TEST_SUITE_P(Print, FileNames, testing::ValuesIn(fileNameCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
