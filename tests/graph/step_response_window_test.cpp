// The graph window's Step Response: a drawn curve whose run has a net with a
// VRM shows the engine's peak and worst case; one without shows the
// engine's refusal; the rail's allowed ripple is a band under the curves;
// the droop of every curve saves as CSV and the picture as PNG.
#include "engine/numbers/number_text.h"
#include "engine/transient/step_response.h"
#include "engine/transient/transient_csv.h"
#include "graph/graph_data_window.h"
#include "graph/graph_window.h"
#include "graph/step_plot.h"
#include "graph/step_response_window.h"
#include "tests/graph/drawn_curves.h"
#include "tests/scratch_folder.h"
#include "tests/ui_fixture.h"

#include <QAction>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bypass {
namespace {

class StepResponseFromGraph : public OffscreenUiTest {
  protected:
    // A rail given here takes the place of targetOhms, which then counts for nothing. Leaving
    // withVrm false gives a net without a VRM, the case the engine refuses.
    void addCurve(bool withVrm, std::optional<RailTarget> rail = std::nullopt,
                  std::optional<double> targetOhms = std::nullopt) {
        // Reports are numbered from 1 by the curves already held, so the first curve is run1.txt
        // and the second run2.txt; the legend names and the CSV rows are built on these names.
        const std::string report = "/tmp/run" + std::to_string(curves.size() + 1) + ".txt";
        CompletedRun run = graph_test::curveOf({graph_test::oneCapacitor}, 1, report).run;
        // With the 12 V, 10 %, 1 A rail the target is 12 x 0.1 / 1 = 1.2 ohm. With neither a rail
        // nor a target the run has none, and so no band.
        run.inputs.targetImpedanceOhms = rail ? rail->impedanceOhms : targetOhms;
        run.net.fileName = "net.toml";
        if (withVrm) {
            VrmModel vrm;
            vrm.resistanceOhms = 0.002;
            vrm.inductanceHenries = 2e-8;
            run.net.vrm = vrm;
        }
        // The size is read before the curve goes in, so the first curve is number 1.
        curves.push_back(drawnCurve(run, static_cast<int>(curves.size()) + 1));
        // The rail has to be on the curve before showDrawnCurves, or the window would take the
        // band from the target impedance instead.
        curves.back().rail = rail;
        // The whole list is handed over each time, not the new curve alone; a window that is
        // already open follows from this call without open().
        graph1.showDrawnCurves(curves);
    }
    // Triggers the same action as the menu. It can be called again with the window open: the
    // fields found before then still belong to the window in use, which the typed load step test
    // relies on.
    StepResponseWindow* open() {
        graph1.findChild<QAction*>(QStringLiteral("StepResponse"))->trigger();
        return graph1.stepResponseWindow();
    }
    QString summary(StepResponseWindow* window) {
        return window->findChild<QLabel*>(QStringLiteral("StepSummary"))->text();
    }

    // The order of these three members matters: form4 is built on canvases and graph1 on both, and
    // they are destroyed the other way round.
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
    // Asserted rather than expected, because the lines below index the first response.
    ASSERT_EQ(window->responses().size(), 1U);
    ASSERT_TRUE(window->responses()[0].response.has_value()) << window->responses()[0].error;

    StepLoad load; // the window's defaults: 1 A in 1 ns
    load.amps = 1;
    load.riseSeconds = 1e-9;
    // The same engine function on the same net and load as the window's, so the results are
    // compared with EXPECT_EQ and no tolerance: the window may show the engine's numbers but not
    // work out its own.
    const StepResponseResult engine = stepResponse(*curves[0].net, load);
    ASSERT_TRUE(engine.response.has_value()) << engine.error;
    const StepResponse& shown = *window->responses()[0].response;
    EXPECT_EQ(shown.peakDroopVolts, engine.response->peakDroopVolts);
    EXPECT_EQ(shown.peakTimeSeconds, engine.response->peakTimeSeconds);
    EXPECT_EQ(shown.worstCaseDroopVolts, engine.response->worstCaseDroopVolts);
    // The summary gives the peak to ten significant digits, so the expected text is formatted
    // alike before it is looked for behind its label.
    const QString peakText = QString::number(engine.response->peakDroopVolts, 'g', 10);
    EXPECT_TRUE(summary(window).contains(QStringLiteral("peak droop: ") + peakText))
        << summary(window).toStdString();

    // A larger step scales the droop.
    auto* amps = window->findChild<QLineEdit*>(QStringLiteral("StepAmps"));
    // setText does not emit editingFinished, so the signal is sent by hand to make the window take
    // the new step.
    amps->setText(QStringLiteral("5"));
    emit amps->editingFinished();
    ASSERT_TRUE(window->responses()[0].response.has_value());
    // The net is linear, so 5 A droops five times as far as 1 A. The 1 A peak comes from engine,
    // not from shown, which refers into the responses that the new step has just worked out again.
    // The tolerance is 1e-12 of the 1 A peak, room for rounding only.
    EXPECT_NEAR(window->responses()[0].response->peakDroopVolts,
                5 * engine.response->peakDroopVolts, 1e-12 * engine.response->peakDroopVolts);
}

TEST_F(StepResponseFromGraph, SavesTheDroopAsCsvAndThePictureAsPng) {
    addCurve(true);
    StepResponseWindow* window = open();
    const std::filesystem::path folder = makeScratchFolder("step_response");
    const std::string csv = (folder / "droop.csv").string();
    const std::string png = (folder / "droop.png").string();
    // Both save calls return an error text, empty on success; asserted so that the files are not
    // read after a failed save.
    ASSERT_EQ(window->saveCsv(csv), "");
    ASSERT_EQ(window->savePicture(png), "");
    // A single curve is saved with time and droop alone; the column that names the curve comes
    // with several curves.
    EXPECT_EQ(readFile(csv), timePointsCsv(droopCsvHeader, window->responses()[0].response->droop));
    const QImage picture(QString::fromStdString(png));
    // QImage is null for a missing file and for one it cannot decode, so this also shows that the
    // picture can be read back.
    EXPECT_FALSE(picture.isNull());
}

TEST_F(StepResponseFromGraph, ARunWithoutAVrmShowsTheRefusal) {
    addCurve(false);
    StepResponseWindow* window = open();
    // The refused curve still has its entry, with an error in place of a response, so the
    // responses keep the same positions as the drawn curves.
    ASSERT_EQ(window->responses().size(), 1U);
    EXPECT_FALSE(window->responses()[0].response.has_value());
    EXPECT_TRUE(summary(window).contains(QString::fromUtf8(noVrmRefusal)))
        << summary(window).toStdString();
}

// How many pixels of the plot's row at `volts`, across its frame, show the
// band's fill over the white ground (not a curve, a grid line or a caption).
int bandPixelsInRow(const QImage& picture, const StepPlotScale& scale, double volts) {
    const QColor fill = rippleBandFill();
    const double alpha = fill.alphaF();
    // The fill is half transparent paint over white, so each channel moves from 255 towards the
    // fill's own by alpha: a channel of 155 at alpha 0.5 is seen as 255 - 100 x 0.5 = 205.
    auto blended = [&](int channel) { return 255 + (channel - 255) * alpha; };
    const int y = static_cast<int>(std::floor(scale.y(volts)));
    int count = 0;
    // Two pixels are left out at either side to keep the frame's own lines out of the count.
    for (int x = static_cast<int>(scale.area.left()) + 2; x < scale.area.right() - 2; ++x) {
        const QColor seen = picture.pixelColor(x, y);
        // All three channels must match, each within 3 levels, which allows for rounding in the
        // painting.
        if (std::abs(seen.red() - blended(fill.red())) <= 3 &&
            std::abs(seen.green() - blended(fill.green())) <= 3 &&
            std::abs(seen.blue() - blended(fill.blue())) <= 3) {
            ++count;
        }
    }
    return count;
}

class StepResponseBand : public StepResponseFromGraph {
  protected:
    // Resizes the window before the grab. A test that needs both takes the picture first and
    // plotScale after it, so that the scale is worked out for the size that was painted.
    QImage plotPicture(StepResponseWindow* window) {
        window->resize(900, 640);
        return window->findChild<QWidget*>(QStringLiteral("StepPlot"))->grab().toImage();
    }
    StepPlotScale plotScale(StepResponseWindow* window) {
        auto* plot = window->findChild<QWidget*>(QStringLiteral("StepPlot"));
        // Works out the scale with the plot's own function from the widget's present rectangle and
        // font, so volts can be turned into pixel rows of the grabbed picture.
        const std::optional<StepPlotScale> scale = stepPlotScale(
            window->responses(), false, QRectF(plot->rect()), QFontMetricsF(plot->font()));
        EXPECT_TRUE(scale.has_value());
        // ASSERT macros need a function that returns void, so a missing scale is only recorded as
        // a failure above and an empty one returned, instead of reading an empty optional.
        return scale.value_or(StepPlotScale{});
    }
    // 12 V, 10 %, 1 A: the rail may move 1.2 V either way (the test net's
    // droop for 1 A peaks near 2.9 V, its worst case near 7 V).
    static RailTarget rail() { return targetFromRail(12, 10, 1).target; }
};

TEST_F(StepResponseBand, TheRailsAllowedRippleIsABandAboutTheNominalRail) {
    addCurve(true, rail());
    StepResponseWindow* window = open();
    ASSERT_TRUE(window->responses()[0].response.has_value());
    ASSERT_TRUE(window->responses()[0].ripple.has_value());
    // 10 % of 12 V is 1.2 V to either side. The step's peak near 2.9 V is past that, hence the
    // verdict looked for in the summary.
    EXPECT_DOUBLE_EQ(window->responses()[0].ripple->volts, 12 * 0.1);
    const QString caption = QString::fromUtf8("allowed ripple \u00b11.2 V (12 V x 10 %)");
    EXPECT_TRUE(summary(window).contains(caption + ": the step beyond the allowed ripple"))
        << summary(window).toStdString();

    const QImage picture = plotPicture(window);
    const StepPlotScale scale = plotScale(window);
    const int width = static_cast<int>(scale.area.width());
    // Inside the band, below the nominal rail (where this droop never goes)
    // and above it; outside it, plain white.
    EXPECT_GT(bandPixelsInRow(picture, scale, -0.6), width * 3 / 4);
    // Only half the width is asked for here against three quarters below the nominal rail, since
    // the droop's curve passes through this side and covers some of the fill.
    EXPECT_GT(bandPixelsInRow(picture, scale, 0.6), width / 2);
    // Both rows lie past the 1.2 V edge: 1.6 V just outside the band, 4.5 V also above the droop's
    // peak.
    EXPECT_EQ(bandPixelsInRow(picture, scale, 1.6), 0);
    EXPECT_EQ(bandPixelsInRow(picture, scale, 4.5), 0);
    EXPECT_LE(scale.vMin, -1.2) << "the whole band is in the frame";
}

// A worst case more than the droop's height above it is written at the top
// rather than squashing the droop; one within that height is in the frame.
TEST_F(StepResponseBand, AWorstCaseFarAboveTheDroopIsWrittenAtTheTop) {
    addCurve(true);
    StepResponseWindow* window = open();
    // A copy, because the second curve added below makes the window work out its responses anew
    // while these values are still needed.
    const StepResponse response = *window->responses()[0].response;
    // The premise of the test: with a peak near 2.9 V, twice the peak is about 5.8 V, and the
    // worst case near 7 V is beyond it.
    ASSERT_GT(response.worstCaseDroopVolts, 2 * response.peakDroopVolts);
    StepPlotScale scale = plotScale(window);
    EXPECT_LT(scale.vMax, response.worstCaseDroopVolts);
    EXPECT_GE(scale.vMax, response.peakDroopVolts);
    EXPECT_EQ(worstCasesAboveFrame(window->responses(), scale),
              std::vector<QString>{QStringLiteral("worst case ") +
                                   siText(response.worstCaseDroopVolts, QStringLiteral("V")) +
                                   QString::fromUtf8(", above the frame \u2191")});

    // A band of +-4.8 V makes the frame tall enough for it.
    addCurve(true, targetFromRail(12, 40, 1).target);
    open();
    scale = plotScale(window);
    // The band itself ends at 12 V x 40 % = 4.8 V, so the frame has to reach past the band to take
    // in a worst case near 7 V.
    EXPECT_GE(scale.vMax, response.worstCaseDroopVolts);
    EXPECT_TRUE(worstCasesAboveFrame(window->responses(), scale).empty());
}

TEST(StepPlotText, SiPrefixesWithThreeDigits) {
    // Zero has no magnitude to choose a prefix by and is written with the bare unit.
    EXPECT_EQ(siText(0, QStringLiteral("s")), "0 s");
    EXPECT_EQ(siText(2e-8, QStringLiteral("s")), "20 ns");
    // The prefix goes by the magnitude and the sign is kept.
    EXPECT_EQ(siText(-0.0054, QStringLiteral("V")), "-5.4 mV");
    EXPECT_EQ(siText(1e-6, QStringLiteral("s")), QString::fromUtf8("1 \u00b5s"));
    EXPECT_EQ(siText(26.64426965, QStringLiteral("V")), "26.6 V");
    // Values below one femto-unit keep that prefix and become a fraction of it.
    EXPECT_EQ(siText(1e-16, QStringLiteral("s")), "0.1 fs");
}

TEST_F(StepResponseBand, TheRailsLoadStepIsTheWindowsUntilOneIsTyped) {
    addCurve(true, targetFromRail(12, 10, 2.5).target);
    StepResponseWindow* window = open();
    auto* amps = window->findChild<QLineEdit*>(QStringLiteral("StepAmps"));
    EXPECT_EQ(amps->text(), "2.5");
    ASSERT_TRUE(window->responses()[0].response.has_value());
    EXPECT_EQ(window->responses()[0].response->load.amps, 2.5);

    // Selecting first makes the 3 replace the 2.5 instead of joining it. Key clicks edit the field
    // as a user does, while setText would not emit textEdited.
    amps->selectAll();
    QTest::keyClicks(amps, QStringLiteral("3"));
    emit amps->editingFinished();
    addCurve(true, targetFromRail(12, 10, 4).target);
    open();
    EXPECT_EQ(amps->text(), "3") << "a typed load step stays";
    // The band is the rail's, whatever the step.
    ASSERT_EQ(window->responses().size(), 2U);
    // 10 % of 12 V again. Taken from the target it would be 0.3 ohm x 3 A = 0.9 V, so this tells
    // the two ways apart.
    EXPECT_DOUBLE_EQ(window->responses()[1].ripple->volts, 1.2);
}

TEST_F(StepResponseBand, WithoutARailTheTargetTimesTheStepIsTheBand) {
    addCurve(true, std::nullopt, 0.5);
    StepResponseWindow* window = open();
    ASSERT_TRUE(window->responses()[0].ripple.has_value());
    EXPECT_EQ(window->responses()[0].ripple->volts, 0.5);
    EXPECT_TRUE(summary(window).contains(
        QString::fromUtf8("allowed ripple \u00b10.5 V (target 0.5 ohm x 1 A)")))
        << summary(window).toStdString();
    auto* amps = window->findChild<QLineEdit*>(QStringLiteral("StepAmps"));
    amps->setText(QStringLiteral("2"));
    emit amps->editingFinished();
    // The same 0.5 ohm now times 2 A: without a rail the band widens with the step.
    EXPECT_EQ(window->responses()[0].ripple->volts, 1.0);
    const QImage picture = plotPicture(window);
    const StepPlotScale scale = plotScale(window);
    // At 1 A this row was the very edge of the band; at 2 A it lies halfway in, so the fill shows
    // only if the plot was repainted with the new step.
    EXPECT_GT(bandPixelsInRow(picture, scale, -0.5), static_cast<int>(scale.area.width()) / 2);
}

TEST_F(StepResponseBand, ARunWithoutATargetHasNoBand) {
    addCurve(true);
    StepResponseWindow* window = open();
    ASSERT_TRUE(window->responses()[0].response.has_value());
    EXPECT_FALSE(window->responses()[0].ripple.has_value());
    EXPECT_FALSE(summary(window).contains(QStringLiteral("allowed ripple")));
    const QImage picture = plotPicture(window);
    const StepPlotScale scale = plotScale(window);
    // The rows are fractions of the frame's limits, so they stay inside the frame whatever height
    // it takes.
    for (const double volts : {scale.vMin / 2, scale.vMax / 4, scale.vMax / 2}) {
        EXPECT_EQ(bandPixelsInRow(picture, scale, volts), 0) << volts;
    }
}

TEST_F(StepResponseFromGraph, SavesTheDroopOfEveryCurveInOneCsv) {
    addCurve(true);
    addCurve(false); // no response: not in the file
    addCurve(true);
    StepResponseWindow* window = open();
    ASSERT_EQ(window->responses().size(), 3U);
    const std::filesystem::path folder = makeScratchFolder("step_response_curves");
    const std::string csv = (folder / "droop.csv").string();
    ASSERT_EQ(window->saveCsv(csv), "");
    const std::vector<TimePoint>& black = window->responses()[0].response->droop;
    // Index 2 is the third curve, since the refused one keeps its place at 1.
    const std::vector<TimePoint>& blue = window->responses()[2].response->droop;
    const std::string text = readFile(csv);
    // Every row of the first curve, then of the next, each named as the legend names it.
    const std::string firstRows = "curve,time_s,droop_v\r\n" +
                                  std::string("Black (run1.txt),0,0\r\n") + "Black (run1.txt),0," +
                                  shortestNumberText(black[1].value);
    // The start is spelled out as plain text, so a change to the header, the line ends or the
    // names is noticed even if namedTimePointsCsv, used for the whole file below, changes with it.
    EXPECT_EQ(text.substr(0, firstRows.size()), firstRows);
    EXPECT_EQ(text, namedTimePointsCsv(curvesDroopCsvHeader, {{curveLabel(curves[0]), black},
                                                              {curveLabel(curves[2]), blue}}));
    // One line for the header and one for each point of the two curves, which leaves no room for a
    // line about the refused run.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              static_cast<std::ptrdiff_t>(1 + black.size() + blue.size()));
    // Saving leaves nothing else behind in the folder, such as a temporary file.
    EXPECT_EQ(fileNamesIn(folder), std::vector<std::string>{"droop.csv"});
}

// The window never saves over a file of a drawn run: its report, its list
// file or its net file, through a link too; the file stays as it was.
TEST_F(StepResponseFromGraph, NeverSavesOverAFileOfADrawnRun) {
    const std::filesystem::path folder = makeScratchFolder("step_response_run_files");
    addCurve(true);
    curves[0].run.inputs.reportFileName = (folder / "run1.txt").string();
    curves[0].run.inputs.listFileName = (folder / "caps.txt").string();
    curves[0].run.net.fileName = (folder / "net.toml").string();
    // The names were changed after addCurve had shown the curve, so the list is handed over again.
    graph1.showDrawnCurves(curves);
    StepResponseWindow* window = open();
    for (const char* name : {"run1.txt", "caps.txt", "net.toml"}) {
        writeFile(folder / name, "kept\n");
    }
    // The link's own name is none of the run's files, so it can be refused only by following it to
    // caps.txt.
    std::filesystem::create_symlink(folder / "caps.txt", folder / "link.csv");
    for (const char* name : {"run1.txt", "caps.txt", "net.toml", "link.csv"}) {
        const std::string target = (folder / name).string();
        EXPECT_NE(window->saveCsv(target).find("it is a file of a drawn run"), std::string::npos)
            << name;
        EXPECT_NE(window->savePicture(target).find("it is a file of a drawn run"),
                  std::string::npos)
            << name;
        EXPECT_EQ(readFile(target), "kept\n") << name;
    }
    // The link is still there and no file has been added beside the four.
    EXPECT_EQ(fileNamesIn(folder),
              (std::vector<std::string>{"caps.txt", "link.csv", "net.toml", "run1.txt"}));
}

// An open window follows the curves as runs are drawn and the graph cleared.
TEST_F(StepResponseFromGraph, AnOpenWindowFollowsTheDrawnCurves) {
    addCurve(true);
    StepResponseWindow* window = open();
    ASSERT_EQ(window->responses().size(), 1U);
    addCurve(true);
    EXPECT_EQ(window->responses().size(), 2U);
    curves.clear();
    // An empty list is how the window learns that the graph was cleared.
    graph1.showDrawnCurves(curves);
    EXPECT_TRUE(window->responses().empty());
    EXPECT_EQ(summary(window), "no curve is drawn");
}

// One row of the table: peak and worst go into the response's own fields, while lowest appears
// only as a point of the droop.
struct VerdictCase {
    const char* name;
    double peak, lowest, worst; // volts, against an allowed ripple of 1 V
    const char* verdict;
};

class RippleVerdicts : public testing::TestWithParam<VerdictCase> {};

// Both sides of the band count for the step; the worst case bounds both.
TEST_P(RippleVerdicts, SayWhetherTheRailStaysInTheBand) {
    const VerdictCase& c = GetParam();
    StepResponse response;
    // The lowest value has no field set for it, so the verdict can learn of a rail that rises too
    // far only from the curve's points. In rail_rises_beyond the peak of 0.8 V is inside 1 V and
    // the -1.1 V point alone puts the step outside.
    response.droop = {{0, 0}, {1e-9, c.peak}, {2e-9, c.lowest}, {3e-9, 0.001}};
    response.peakDroopVolts = c.peak;
    response.worstCaseDroopVolts = c.worst;
    // A value equal to the ripple counts as within, as the worst case of exactly 1 V shows. When
    // the step and the worst case are both beyond, the verdict speaks of the step.
    EXPECT_EQ(rippleVerdict(response, AllowedRipple{1, "1 V x 100 %"}), c.verdict);
}

// The name field becomes the end of each test's name, where GoogleTest wants letters, digits and
// underscores, with no name used twice.
INSTANTIATE_TEST_SUITE_P(
    Table, RippleVerdicts,
    testing::Values(
        VerdictCase{"all_within", 0.5, -0.2, 0.9, "every load within the allowed ripple"},
        VerdictCase{"worst_at_the_edge", 0.5, -0.2, 1, "every load within the allowed ripple"},
        VerdictCase{"step_within_worst_beyond", 0.9, -0.5, 1.5,
                    "the step within the allowed ripple, the worst case beyond it"},
        VerdictCase{"peak_beyond", 1.2, -0.1, 2, "the step beyond the allowed ripple"},
        VerdictCase{"rail_rises_beyond", 0.8, -1.1, 2, "the step beyond the allowed ripple"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bypass
