// The graph window's Step Response: a drawn curve whose run has a net with a
// VRM shows the engine's peak and worst case; one without shows the
// engine's refusal; the droop saves as CSV and the picture as PNG.
#include "engine/transient/step_response.h"
#include "engine/transient/transient_csv.h"
#include "graph/graph_data_window.h"
#include "graph/graph_window.h"
#include "graph/step_response_window.h"
#include "tests/graph/drawn_curves.h"
#include "tests/scratch_folder.h"
#include "tests/ui_fixture.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bypass {
namespace {

class StepResponseFromGraph : public OffscreenUiTest {
  protected:
    void addCurve(bool withVrm) {
        CompletedRun run = graph_test::curveOf({graph_test::oneCapacitor}, 1, "/tmp/run1.txt").run;
        run.net.fileName = "net.toml";
        if (withVrm) {
            VrmModel vrm;
            vrm.resistanceOhms = 0.002;
            vrm.inductanceHenries = 2e-8;
            run.net.vrm = vrm;
        }
        curves.push_back(drawnCurve(run, static_cast<int>(curves.size()) + 1));
        graph1.showDrawnCurves(curves);
    }
    StepResponseWindow* open() {
        graph1.findChild<QAction*>(QStringLiteral("StepResponse"))->trigger();
        return graph1.stepResponseWindow();
    }
    QString summary(StepResponseWindow* window) {
        return window->findChild<QLabel*>(QStringLiteral("StepSummary"))->text();
    }

    GraphCanvases canvases;
    GraphDataWindow form4{canvases};
    GraphWindow graph1{canvases, form4};
    std::vector<DrawnCurve> curves;
};

TEST_F(StepResponseFromGraph, ShowsTheEnginesPeakAndWorstCase) {
    addCurve(true);
    StepResponseWindow* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    ASSERT_EQ(window->responses().size(), 1U);
    ASSERT_TRUE(window->responses()[0].response.has_value()) << window->responses()[0].error;

    StepLoad load; // the window's defaults: 1 A in 1 ns
    load.amps = 1;
    load.riseSeconds = 1e-9;
    const StepResponseResult engine = stepResponse(*curves[0].net, load);
    ASSERT_TRUE(engine.response.has_value()) << engine.error;
    const StepResponse& shown = *window->responses()[0].response;
    EXPECT_EQ(shown.peakDroopVolts, engine.response->peakDroopVolts);
    EXPECT_EQ(shown.peakTimeSeconds, engine.response->peakTimeSeconds);
    EXPECT_EQ(shown.worstCaseDroopVolts, engine.response->worstCaseDroopVolts);
    const QString peakText = QString::number(engine.response->peakDroopVolts, 'g', 10);
    EXPECT_TRUE(summary(window).contains(QStringLiteral("peak droop: ") + peakText))
        << summary(window).toStdString();

    // A larger step scales the droop.
    auto* amps = window->findChild<QLineEdit*>(QStringLiteral("StepAmps"));
    amps->setText(QStringLiteral("5"));
    emit amps->editingFinished();
    ASSERT_TRUE(window->responses()[0].response.has_value());
    EXPECT_NEAR(window->responses()[0].response->peakDroopVolts,
                5 * engine.response->peakDroopVolts, 1e-12 * engine.response->peakDroopVolts);
}

TEST_F(StepResponseFromGraph, SavesTheDroopAsCsvAndThePictureAsPng) {
    addCurve(true);
    StepResponseWindow* window = open();
    const std::filesystem::path folder = makeScratchFolder("step_response");
    const std::string csv = (folder / "droop.csv").string();
    const std::string png = (folder / "droop.png").string();
    ASSERT_EQ(window->saveCsv(csv), "");
    ASSERT_EQ(window->savePicture(png), "");
    EXPECT_EQ(readFile(csv), timePointsCsv(droopCsvHeader, window->responses()[0].response->droop));
    const QImage picture(QString::fromStdString(png));
    EXPECT_FALSE(picture.isNull());
}

TEST_F(StepResponseFromGraph, ARunWithoutAVrmShowsTheRefusal) {
    addCurve(false);
    StepResponseWindow* window = open();
    ASSERT_EQ(window->responses().size(), 1U);
    EXPECT_FALSE(window->responses()[0].response.has_value());
    EXPECT_TRUE(summary(window).contains(QString::fromUtf8(noVrmRefusal)))
        << summary(window).toStdString();
}

} // namespace
} // namespace bypass
