/*
 * Runs the graph window's print command from the button click to its last message, with the
 * printer dialog, default printer, sheet printer and message box replaced by recorders. A test
 * sets the chooser's answer, clicks, then compares the sheets, the printers made default and the
 * messages gathered. SetUp wires the window to the fixture's own objects, so answers set
 * afterwards still reach it. The last two tests drive the system's printer dialog itself.
 */
#include "graph/graph_canvases.h"
#include "graph/graph_data_window.h"
#include "graph/graph_drawing.h"
#include "graph/graph_printing.h"
#include "graph/graph_window.h"
#include "platform/message_box.h"
#include "platform/printer_dialog.h"
#include "tests/graph/modal_dialog.h"
#include "tests/graph/print_checks.h"
#include "tests/graph/print_fakes.h"

#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace bypass {
namespace {

using print_test::AnsweringChooser;
using print_test::countPixels;
using print_test::PagePixels;
using print_test::RecordingDefaultPrinter;
using print_test::Sheet;

const QColor red(255, 0, 0);
// Compared whole with the caught message, so a change of wording in the window has to be repeated
// here.
const std::string caution =
    "Caution: Whatever printer you selected is now the system default printer!";

// The graph windows with the dialog answered, the default printer recorded,
// every sheet kept and every message caught.
class PrintGraph : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        previousHandler = setMessageBoxHandler(
            [this](QWidget*, const QString& text) { messages.push_back(text.toStdString()); });
        graph1.printing().setPrinterChooser(chooser);
        graph1.printing().setDefaultPrinter(defaultPrinter);
        graph1.printing().setSheetPrinter(print_test::pdfPerSheet(folder.path(), sheets));
        drawgraphframe(canvases.frame, canvases.graph, canvases.legend, 2, "run.txt");
        form4.setComments(QStringLiteral("Bank of ten"));
    }
    // The handler from SetUp holds a pointer to this fixture. It must be gone before messages is
    // destroyed, or a later message box would write into freed memory.
    void TearDown() override { setMessageBoxHandler(std::move(previousHandler)); }

    // The button is found by its object name, and renaming it would make findChild return null.
    // click() does nothing on a disabled button.
    void clickPrintGraph() { graph1.findChild<QPushButton*>(QStringLiteral("Command4"))->click(); }

    QTemporaryDir folder;
    MessageBoxHandler previousHandler;
    std::vector<std::string> messages;
    AnsweringChooser chooser;
    RecordingDefaultPrinter defaultPrinter;
    std::vector<Sheet> sheets;
    // Declaration order matters: form4 is built from canvases, and graph1 from both. Destruction
    // runs backwards, so the windows go before the canvases and recorders they use.
    GraphCanvases canvases;
    GraphDataWindow form4{canvases};
    GraphWindow graph1{canvases, form4};
};

struct DialogCase {
    const char* what;
    // No value stands for a cancelled dialog, and an empty printer name for printing to a file.
    std::optional<PrintChoice> answer;
    bool defaultAccepted;
    int sheets;
    bool askedToBeDefault; // the print system is asked to make "Office" the default
    bool caution;
};

// PrintGraph is already a Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class PrintGraphAnswer : public PrintGraph, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(PrintGraphAnswer, PrintsOneSheetPerCopyThenTellsOfTheNewDefault) {
    const DialogCase& c = GetParam();
    chooser.answer = c.answer;
    defaultPrinter.accepts = c.defaultAccepted;

    clickPrintGraph();

    EXPECT_EQ(chooser.timesAsked, 1);
    ASSERT_EQ(static_cast<int>(sheets.size()), c.sheets);
    for (const Sheet& sheet : sheets) {
        // Each copy is a job of one sheet, never multiplied by the print system.
        EXPECT_EQ(sheet.copyCount, 1);
        EXPECT_TRUE(QFileInfo(sheet.pdfPath).size() > 0) << sheet.pdfPath.toStdString();
    }
    // One request at most, however many copies: three copies on "Office" still give a list of one.
    // When the default is refused the request is recorded but no sheet exists, so the request has
    // to come before the first sheet.
    const QStringList expectedDefault =
        c.askedToBeDefault ? QStringList{QStringLiteral("Office")} : QStringList{};
    EXPECT_EQ(defaultPrinter.madeDefault, expectedDefault);
    EXPECT_EQ(messages, c.caution ? std::vector<std::string>{caution} : std::vector<std::string>{});
}

// Each case's first string becomes part of its test's name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    PrintGraph, PrintGraphAnswer,
    ::testing::Values(
        DialogCase{"ThreeCopiesOnAPrinter", PrintChoice{3, QStringLiteral("Office")}, true, 3, true,
                   true},
        DialogCase{"OneCopyOnAPrinter", PrintChoice{1, QStringLiteral("Office")}, true, 1, true,
                   true},
        // Nothing is printed, yet the printer chosen has become the default.
        DialogCase{"NoCopies", PrintChoice{0, QStringLiteral("Office")}, true, 0, true, true},
        // A file is no printer: nothing becomes the default and so there is no caution.
        DialogCase{"TwoCopiesToAFile", PrintChoice{2, QString()}, true, 2, false, false},
        DialogCase{"Cancelled", std::nullopt, true, 0, false, false},
        // The print system refusing the default is an error like any other.
        DialogCase{"DefaultRefused", PrintChoice{2, QStringLiteral("Office")}, false, 0, true,
                   false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PrintGraph, RefillsEveryCopyFromTheCommentsAndCanvasesAsTheyAreAtThatMoment) {
    chooser.answer = PrintChoice{3, QStringLiteral("Office")};
    std::vector<QImage> graphImages;
    const SheetPrinter printToPdf = print_test::pdfPerSheet(folder.path(), sheets);
    graph1.printing().setSheetPrinter([&](QPrinter& printer, const PrintPage& page) {
        // Taken before the canvas is changed below, so entry i is the graph as copy i + 1 printed
        // it.
        graphImages.push_back(page.graphImage());
        const bool printed = printToPdf(printer, page);
        // Someone changes the graph and the comments between two copies.
        form4.setComments(QStringLiteral("after copy %1").arg(sheets.size()));
        // The sheet just printed is already counted: after copy 1 the line goes to 100 twips,
        // after copy 2 to 200. Copy 2 must therefore show the first line and not yet the second.
        canvases.graph.line(0, 100.0F * sheets.size(), 9000, 100.0F * sheets.size(), red);
        return printed;
    });

    clickPrintGraph();

    ASSERT_EQ(sheets.size(), 3U);
    EXPECT_EQ(sheets[0].comments.toStdString(), "Comments:\r\nBank of ten");
    EXPECT_EQ(sheets[1].comments.toStdString(), "Comments:\r\nafter copy 1");
    EXPECT_EQ(sheets[2].comments.toStdString(), "Comments:\r\nafter copy 2");
    const auto redAt = [](const QImage& image, float y) {
        return image.pixelColor(500, Canvas::pixelY(y)) == red;
    };
    EXPECT_FALSE(redAt(graphImages[0], 100));
    EXPECT_TRUE(redAt(graphImages[1], 100));
    EXPECT_FALSE(redAt(graphImages[1], 200));
    EXPECT_TRUE(redAt(graphImages[2], 200));
}

// The second attempt reports failure without leaving a sheet. Two attempts out of three show that
// the loop stops there, and the empty message list that not even the caution follows a partly
// printed command.
TEST_F(PrintGraph, AFailedCopyEndsTheCommandSilentlyKeepingTheCopiesBefore) {
    chooser.answer = PrintChoice{3, QStringLiteral("Office")};
    const SheetPrinter printToPdf = print_test::pdfPerSheet(folder.path(), sheets);
    int attempts = 0;
    graph1.printing().setSheetPrinter([&](QPrinter& printer, const PrintPage& page) {
        ++attempts;
        return attempts == 2 ? false : printToPdf(printer, page);
    });

    clickPrintGraph();

    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(sheets.size(), 1U);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PrintGraph, APrinterThatCannotBeOpenedEndsTheCommandSilently) {
    chooser.answer = PrintChoice{2, QStringLiteral("Office")};
    // The folder in this path is never created, so the PDF file cannot be opened for writing.
    chooser.setUp = [this](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("no-such-folder/page.pdf")));
    };
    // Replaces the recorder from SetUp, which would write its own PDF and never meet the bad path.
    graph1.printing().setSheetPrinter(printSheet);

    clickPrintGraph();

    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("no-such-folder/page.pdf"))));
    EXPECT_TRUE(messages.empty());
}

TEST_F(PrintGraph, EachSheetIsAOnePagePdfOfThePageLaidOutAtItsOwnSize) {
    if (!print_test::havePdfRenderer()) {
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    }
    // A red band across the plot, where the run's red curve would be.
    for (float y = 3000; y < 3100; y += 4) {
        canvases.graph.line(2000, y, 8000, y, red);
    }
    chooser.answer = PrintChoice{2, QString()};

    clickPrintGraph();

    ASSERT_EQ(sheets.size(), 2U);
    constexpr int dotsPerInch = 100;
    for (const Sheet& sheet : sheets) {
        const std::vector<QImage> pages =
            print_test::renderPdf(sheet.pdfPath, dotsPerInch, folder.path());
        ASSERT_EQ(pages.size(), 1U) << sheet.pdfPath.toStdString();
        const QImage& image = pages.front();
        const PagePixels at(dotsPerInch, sheet.pageOrigin);
        // The band's inside, away from edges that smoothing may lighten.
        const QRect band =
            at.rect(QRect(120 + 2000, 1440 + 3000, 6000, 100)).adjusted(2, 2, -2, -2);
        // At 100 dots per inch the band is about 417 by 7 pixels, and about 413 by 3 after the
        // trim. A tenth of it may differ in colour.
        EXPECT_GT(countPixels(image, band, print_test::isCurveRed),
                  band.width() * band.height() * 9 / 10);
        // Red on the whole page less the red in the two boxes leaves the red that strayed outside
        // them. This works as long as the boxes do not overlap, since shared pixels would be taken
        // off twice.
        EXPECT_EQ(countPixels(image, image.rect(), print_test::isCurveRed) -
                      countPixels(image, at.rect(PrintPage::graphBox), print_test::isCurveRed) -
                      countPixels(image, at.rect(PrintPage::legendBox), print_test::isCurveRed),
                  0);
        EXPECT_GT(countPixels(image, at.rect(PrintPage::commentsBox), print_test::isInk), 0);
    }
}

// The system's dialog itself, answered as a person would. Without a print
// system of its own running, the test's dialog offers printing to a PDF file only.
TEST(SystemPrinterDialog, GivesNoChoiceWhenCancelled) {
    QPrinter printer(QPrinter::HighResolution);
    print_test::answerNextModalDialog([](QDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(PrinterDialog().choose(printer, nullptr).has_value());
}

TEST(SystemPrinterDialog, GivesTheCopiesAndNoPrinterWhenPrintingToAFile) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("graph"));
    // Arranged before choose(), which does not return until the dialog is closed.
    print_test::answerNextModalDialog([](QDialog& dialog) {
        if (auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("copies"))) {
            copies->setValue(2);
            dialog.accept();
        }
    });
    const std::optional<PrintChoice> choice = PrinterDialog().choose(printer, nullptr);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->copies, 2);
    // The empty name tells the print command that there is no printer to make the default.
    EXPECT_TRUE(choice->printerName.isEmpty());
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
}

} // namespace
} // namespace bypass
