// "Net...": the power net file chosen, edited and saved through the dialog,
// then used by the window's runs: the report's net section, the graph data
// window's warnings and the readout's |Z| are the net's.
#include "tests/mainwindow/form1_fixture.h"

#include "engine/files/net_file.h"
#include "engine/sweep/sweep_frequency.h"
#include "graph/graph_data_window.h"
#include "graph/graph_readout.h"
#include "mainwindow/net_dialog.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>

#include <cmath>
#include <filesystem>

namespace bypass {
namespace {

class NetDialogTest : public Form1Test {
  public:
    // Two values, one of each, 0.01 ohms, from 1 MHz to 1 GHz.
    void typeInternalInputs(const std::string& report) {
        type("Text1", "2");
        type("Text2", "1");
        type("Text4", "0.01");
        type("Text8", QString::fromStdString(path(report)));
    }

    // Opens File > Net... and lets `answer` work the dialog while it is open.
    void withNetDialog(const std::function<void(NetDialog&)>& answer) {
        QAction* item = form->findChild<QAction*>(QStringLiteral("netFileItem"));
        ASSERT_NE(item, nullptr);
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<NetDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            answered = true;
            answer(*dialog);
        });
        item->trigger();
        EXPECT_TRUE(answered);
    }

    static QLineEdit* field(NetDialog& dialog, const char* name) {
        auto* found = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void setField(NetDialog& dialog, const char* name, const QString& text) {
        QLineEdit* box = field(dialog, name);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    static void clickOk(NetDialog& dialog) {
        QPushButton* ok = buttonWithCaption(dialog, QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    }
};

TEST_F(NetDialogTest, SetsANetThatTheFollowingRunsUse) {
    const std::string netPath = path("board.toml");
    withNetDialog([&](NetDialog& dialog) {
        field(dialog, "netFile")->setText(QString::fromStdString(netPath));
        setField(dialog, "vrm.resistance_ohm", QStringLiteral("0.001"));
        setField(dialog, "vrm.bandwidth_hz", QStringLiteral("50 kHz"));
        setField(dialog, "plane.capacitance_f", QStringLiteral("3.8e-9"));
        setField(dialog, "mounting.inductance_h", QStringLiteral("5 nH"));
        EXPECT_TRUE(dialog.findChild<QPlainTextEdit*>(QStringLiteral("elements"))
                        ->toPlainText()
                        .startsWith(QStringLiteral("VRM: R = 0.001 ohm, L = ")));
        clickOk(dialog);
        EXPECT_FALSE(dialog.isVisible());
    });
    // Saved in the net file's own keys, the derived L as its bandwidth.
    const NetFileRead saved = readNetFile(netPath);
    ASSERT_EQ(saved.error, "");
    ASSERT_TRUE(saved.net.vrm);
    EXPECT_EQ(saved.net.vrm->bandwidthHz, 50e3);
    EXPECT_EQ(saved.net.mountingInductanceHenries, 5e-9);

    typeInternalInputs("run1.txt");
    click("Command1");
    ASSERT_EQ(messages, std::vector<std::string>{});
    const std::string report = read(path("run1.txt"));
    EXPECT_NE(report.find("Power Net:"), std::string::npos) << report;
    EXPECT_NE(report.find("Net filename"), std::string::npos);

    // 5 nH of mounting is far above the parts' ESL: the data window says so.
    const QString warnings = form->graphDataWindow().complianceText();
    EXPECT_TRUE(warnings.contains(QStringLiteral("Warning: "))) << warnings.toStdString();

    // The readout is the net's |Z|, not the bank's alone.
    ASSERT_EQ(form->drawnCurves().size(), 1u);
    const DrawnCurve& curve = form->drawnCurves().front();
    ASSERT_TRUE(curve.net);
    const double hertz = 2e6;
    const GraphReadout readout = readGraphAt(form->drawnCurves(), hertz);
    ASSERT_EQ(readout.curves.size(), 1u);
    const double expected = std::abs(netImpedance(*curve.net, hertz * (2 * pi)));
    EXPECT_NEAR(readout.curves[0].impedance.magnitudeOhms, expected, expected * 1e-12);
    const double bankAlone = BankImpedanceEvaluator(curve.run.bank, curve.run.valueCount)
                                 .at(hertz * (2 * pi))
                                 .magnitudeOhms;
    EXPECT_GT(std::abs(bankAlone - expected), expected * 1e-3);
}

TEST_F(NetDialogTest, ARefusedNetFileStopsTheRunBeforeAnythingIsWritten) {
    const std::string netPath = write("board.toml", "[mounting]\ninductance_h = 5e-10\n");
    withNetDialog([&](NetDialog& dialog) {
        field(dialog, "netFile")->setText(QString::fromStdString(netPath));
        ASSERT_TRUE(dialog.loadFile());
        EXPECT_EQ(field(dialog, "mounting.inductance_h")->text(), "5e-10");
        clickOk(dialog);
    });
    write("board.toml", "[vrm]\nresistence_ohm = 0.001\n");
    typeInternalInputs("run1.txt");
    click("Command1");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("line 2"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("resistence_ohm"), std::string::npos) << messages[0];
    EXPECT_FALSE(std::filesystem::exists(path("run1.txt")));
    EXPECT_TRUE(form->isVisible());
}

// OK on a file read and not edited uses it as it is: its comments and units
// stay. An edit saves the file anew, from its values.
TEST_F(NetDialogTest, AFileLeftAsItIsIsNotRewritten) {
    const std::string text = "# the board's 3.3 V rail\n[vrm]\nresistance_ohm = \"1 mohm\"  # "
                             "from the datasheet\ninductance_h = 3.2e-9\n";
    const std::string netPath = write("board.toml", text);
    withNetDialog([&](NetDialog& dialog) {
        field(dialog, "netFile")->setText(QString::fromStdString(netPath));
        ASSERT_TRUE(dialog.loadFile());
        clickOk(dialog);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(read(netPath), text);

    withNetDialog([&](NetDialog& dialog) {
        EXPECT_EQ(field(dialog, "vrm.resistance_ohm")->text(), "0.001");
        setField(dialog, "vrm.inductance_h", QStringLiteral("4e-9"));
        clickOk(dialog);
        EXPECT_FALSE(dialog.isVisible());
    });
    const std::string saved = read(netPath);
    EXPECT_EQ(saved.find("datasheet"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("mohm"), std::string::npos) << saved;
    const NetFileRead net = readNetFile(netPath);
    ASSERT_EQ(net.error, "");
    ASSERT_TRUE(net.net.vrm);
    EXPECT_EQ(net.net.vrm->resistanceOhms, 0.001);
    EXPECT_EQ(net.net.vrm->inductanceHenries, 4e-9);
}

// A file named in the field but never read here is not written over: with
// the values untouched OK uses it as it is; with values typed the dialog stays
// open and says why.
TEST_F(NetDialogTest, AnotherFilesNameTypedInIsUsedOrRefusedNeverReplaced) {
    const std::string text = "# kept\n[mounting]\ninductance_h = 5e-10\n";
    const std::string other = write("other.toml", text);
    withNetDialog([&](NetDialog& dialog) {
        setField(dialog, "vrm.resistance_ohm", QStringLiteral("0.002"));
        setField(dialog, "netFile", QString::fromStdString(other));
        clickOk(dialog);
        EXPECT_TRUE(dialog.isVisible());
        const QString problem = dialog.findChild<QLabel*>(QStringLiteral("problem"))->text();
        EXPECT_TRUE(problem.contains(QStringLiteral("is not replaced"))) << problem.toStdString();
        // The whole reason shows, however long the file name makes it.
        auto* problemLabel = dialog.findChild<QLabel*>(QStringLiteral("problem"));
        EXPECT_GE(problemLabel->height(), problemLabel->heightForWidth(problemLabel->width()));
        EXPECT_EQ(read(other), text);
        QTest::mouseClick(buttonWithCaption(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
    });
    EXPECT_EQ(read(other), text);

    withNetDialog([&](NetDialog& dialog) {
        setField(dialog, "netFile", QString::fromStdString(other));
        clickOk(dialog);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(read(other), text);
    typeInternalInputs("run1.txt");
    click("Command1");
    ASSERT_EQ(messages, std::vector<std::string>{});
    ASSERT_EQ(form->drawnCurves().size(), 1u);
    ASSERT_TRUE(form->drawnCurves().front().net);
    EXPECT_EQ(form->drawnCurves().front().run.net.mountingInductanceHenries,
              std::optional<double>(5e-10));
}

TEST_F(NetDialogTest, AValueTheReaderRefusesIsShownAndKeepsTheDialogOpen) {
    const std::string netPath = path("board.toml");
    withNetDialog([&](NetDialog& dialog) {
        field(dialog, "netFile")->setText(QString::fromStdString(netPath));
        setField(dialog, "vrm.inductance_h", QStringLiteral("3 nF"));
        clickOk(dialog);
        EXPECT_TRUE(dialog.isVisible());
        const QString problem = dialog.findChild<QLabel*>(QStringLiteral("problem"))->text();
        EXPECT_TRUE(problem.startsWith(QStringLiteral("vrm.inductance_h")))
            << problem.toStdString();
        EXPECT_FALSE(std::filesystem::exists(netPath));
        // No net: the bank alone again.
        QTest::mouseClick(buttonWithCaption(dialog, QStringLiteral("No net")), Qt::LeftButton);
    });
    typeInternalInputs("run1.txt");
    click("Command1");
    ASSERT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(read(path("run1.txt")).find("Power Net:"), std::string::npos);
    ASSERT_EQ(form->drawnCurves().size(), 1u);
    EXPECT_FALSE(form->drawnCurves().front().net);
}

} // namespace
} // namespace bypass
