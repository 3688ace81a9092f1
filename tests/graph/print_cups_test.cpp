// Print Graph through a real print system: a CUPS scheduler of the test's own
// with queues on the virtual PDF printer, whose PDF files are looked at page by
// page; and the default printer as CUPS reports it afterwards.
#include "graph/graph_canvases.h"
#include "graph/graph_data_window.h"
#include "graph/graph_drawing.h"
#include "graph/graph_printing.h"
#include "graph/graph_window.h"
#include "platform/default_printer.h"
#include "platform/message_box.h"
#include "platform/printer_dialog.h"
#include "tests/graph/cups_server.h"
#include "tests/graph/modal_dialog.h"
#include "tests/graph/print_checks.h"
#include "tests/graph/print_fakes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QPageLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace bypass {
namespace {

using print_test::AnsweringChooser;
using print_test::countPixels;
using print_test::CupsServer;
using print_test::PagePixels;

const QString pdfQueue = QStringLiteral("BypassCalcPDF");
const QString otherQueue = QStringLiteral("BypassCalcOther");
const QColor red(255, 0, 0);

// One server serves the whole suite, because starting it and adding queues is shared work. Each
// test begins with otherQueue as the default, and TearDown puts that back, so the tests do not
// depend on their order.
class PrintThroughCups : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        unavailable_ = CupsServer::unavailableReason();
        if (!unavailable_.isEmpty()) {
            // server_ stays null here; SetUp skips every test before anything calls server().
            return;
        }
        server_ = std::make_unique<CupsServer>();
        setUpProblem_ = server_->start();
        // Each step runs only while no problem is noted, so the text kept is that of the first
        // failure.
        if (setUpProblem_.isEmpty()) {
            setUpProblem_ = server_->addPdfQueue(pdfQueue);
        }
        if (setUpProblem_.isEmpty()) {
            setUpProblem_ = server_->addPdfQueue(otherQueue);
        }
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!unavailable_.isEmpty()) {
            GTEST_SKIP() << "no CUPS server of our own here: " << unavailable_.toStdString();
        }
        // A server that should work but did not start is a failure, unlike one that is
        // unavailable, which only skips.
        ASSERT_TRUE(setUpProblem_.isEmpty()) << setUpProblem_.toStdString();
        // The default found beforehand: the server's own, on the other queue.
        ASSERT_TRUE(
            server().tool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), otherQueue}).ok);
        // Read back from the server, not assumed: that pdfQueue becomes the default proves
        // something only if another queue held that place before.
        foundDefault_ = server().defaultDestination();
        ASSERT_EQ(foundDefault_.toStdString(), otherQueue.toStdString());
    }

    // GoogleTest runs this even after SetUp has skipped. foundDefault_ is then still empty, which
    // keeps server() from dereferencing a null pointer.
    void TearDown() override {
        // Put back the default found, in the user's settings where Print
        // Graph has changed it, and take away the PDF files of this test.
        if (!foundDefault_.isEmpty()) {
            EXPECT_TRUE(CupsDefaultPrinter().makeDefault(foundDefault_));
            EXPECT_EQ(server().defaultDestination().toStdString(), foundDefault_.toStdString());
        }
        for (const QString& pdf : pdfs_) {
            QFile::remove(pdf);
        }
    }

    static CupsServer& server() { return *server_; }

    QString foundDefault_;
    // Set by a test before it checks the files, so they are removed even when an assertion ends
    // the test early.
    QStringList pdfs_;

  private:
    static inline std::unique_ptr<CupsServer> server_;
    static inline QString unavailable_;
    static inline QString setUpProblem_;
};

TEST_F(PrintThroughCups, PrintsEveryCopyAsAJobOfItsOwnAndMakesTheQueueTheDefault) {
    GraphCanvases canvases;
    drawgraphframe(canvases.frame, canvases.graph, canvases.legend, 2, "run.txt");
    // A red band across the plot, where the run's red curve would be.
    for (float y = 3000; y < 3100; y += 4) {
        // The lines lie 4 twips apart, from 3000 to 3096. A pixel at 100 dots per inch covers 14.4
        // twips, so they come out as one solid band.
        canvases.graph.line(2000, y, 8000, y, red);
    }
    GraphDataWindow form4(canvases);
    form4.setComments(QStringLiteral("Printed through a CUPS queue"));
    GraphWindow graph1(canvases, form4);

    // The job title names the PDF files; this one is this test's alone.
    const QString title =
        QStringLiteral("bypasscalctest%1").arg(QCoreApplication::applicationPid());
    AnsweringChooser chooser;
    chooser.answer = PrintChoice{3, pdfQueue};
    QPointF pageOrigin;
    // Runs inside choose(), during the click below. The printable area is read after the queue is
    // set, since it depends on the printer.
    chooser.setUp = [&](QPrinter& printer) {
        printer.setPrinterName(pdfQueue);
        printer.setDocName(title);
        pageOrigin = printer.pageLayout().paintRect(QPageLayout::Inch).topLeft();
    };
    graph1.printing().setPrinterChooser(chooser);

    std::vector<std::string> messages;
    QString defaultWhenCautioned;
    // Takes the place of the message box and asks for the default at the very moment the caution
    // is given, which a check after the click could not tell.
    MessageBoxHandler previous = setMessageBoxHandler([&](QWidget*, const QString& text) {
        messages.push_back(text.toStdString());
        defaultWhenCautioned = server().defaultDestination();
    });
    graph1.findChild<QPushButton*>(QStringLiteral("Command4"))->click();
    // The handler refers to local variables, so it must not stay installed beyond this test.
    setMessageBoxHandler(std::move(previous));

    // Exactly one caution for the whole printing, not one for each of the three copies.
    EXPECT_EQ(messages, std::vector<std::string>{std::string(defaultPrinterCaution)});
    // Already the default when the user is told so.
    EXPECT_EQ(defaultWhenCautioned.toStdString(), pdfQueue.toStdString());
    EXPECT_EQ(server().defaultDestination().toStdString(), pdfQueue.toStdString());

    // The scheduler prints on its own time after the click returns, so the files have to be waited
    // for.
    pdfs_ = server().waitForPdfs(pdfQueue, title, 3);
    ASSERT_EQ(pdfs_.size(), 3) << pdfs_.join(QLatin1Char(' ')).toStdString()
                               << server().errorLog().right(3000).toStdString();
    constexpr int dotsPerInch = 100;
    const PagePixels at(dotsPerInch, pageOrigin);
    const QTemporaryDir images;
    ASSERT_TRUE(images.isValid());
    for (const QString& pdf : pdfs_) {
        SCOPED_TRACE(pdf.toStdString());
        const std::vector<QImage> pages = print_test::renderPdf(pdf, dotsPerInch, images.path());
        ASSERT_EQ(pages.size(), 1U);
        const QImage& image = pages.front();
        // The graph sits 120 twips across and 1440 down on the page, so the band starts at 2120,
        // 4440. With the origin at zero that is 416 by 7 pixels; trimming 2 on each side leaves
        // 412 by 3, clear of blended edges. Of those 1236 pixels more than 1112 must be red.
        const QRect band =
            at.rect(QRect(120 + 2000, 1440 + 3000, 6000, 100)).adjusted(2, 2, -2, -2);
        EXPECT_GT(countPixels(image, band, print_test::isCurveRed),
                  band.width() * band.height() * 9 / 10);
        EXPECT_GT(countPixels(image, at.rect(PrintPage::commentsBox), print_test::isInk), 0);
        // Nothing below the comments box.
        const QRect below(0, at.y(PrintPage::commentsBox.bottom() + 100), image.width(),
                          image.height());
        // The rectangle reaches past the bottom of the image, and countPixels cuts it to size.
        EXPECT_EQ(countPixels(image, below, print_test::isInk), 0);
    }
}

TEST_F(PrintThroughCups, AQueueTheServerDoesNotKnowDoesNotBecomeTheDefault) {
    EXPECT_FALSE(CupsDefaultPrinter().makeDefault(QStringLiteral("NoSuchQueue")));
    // Still the queue that SetUp chose: the refused call has changed nothing.
    EXPECT_EQ(server().defaultDestination().toStdString(), otherQueue.toStdString());
}

TEST_F(PrintThroughCups, TheSystemDialogGivesTheQueueAndTheCopiesChosen) {
    QPrinter printer(QPrinter::HighResolution);
    // Has to be armed before choose(), which blocks in the dialog's event loop; the timer fires
    // from within that loop.
    print_test::answerNextModalDialog([](QDialog& dialog) {
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("copies"));
        // If a widget or the queue is missing, the dialog is left open and the helper rejects it,
        // so the test neither hangs nor uses a null pointer.
        if (printers != nullptr && copies != nullptr && printers->findText(pdfQueue) >= 0) {
            printers->setCurrentIndex(printers->findText(pdfQueue));
            copies->setValue(3);
            dialog.accept();
        }
    });
    const std::optional<PrintChoice> choice = PrinterDialog().choose(printer, nullptr);
    // An ASSERT, because the lines below dereference choice.
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->copies, 3);
    EXPECT_EQ(choice->printerName.toStdString(), pdfQueue.toStdString());
}

} // namespace
} // namespace bypass
