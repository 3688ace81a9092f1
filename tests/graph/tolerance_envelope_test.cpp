// The graph window's Tolerance Envelope: the Monte Carlo of the last curve's
// part tolerances, its envelope painted under the curves on the screen only
// and its yield in the graph data window.
#include "graph/canvas_view.h"
#include "graph/graph_data_window.h"
#include "graph/graph_window.h"
#include "graph/tolerance_envelope.h"
#include "platform/message_box.h"
#include "tests/graph/drawn_curves.h"
#include "tests/ui_fixture.h"

#include <QAction>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <string>
#include <vector>

namespace bypass {
namespace {

class ToleranceEnvelopeWindow : public OffscreenUiTest {
  protected:
    void SetUp() override {
        OffscreenUiTest::SetUp();
        previousMessage = setMessageBoxHandler(
            [this](QWidget*, const QString& text) { messages.push_back(text); });
    }
    void TearDown() override { setMessageBoxHandler(previousMessage); }

    // The one-capacitor curve with a net whose every part varies by
    // `fraction` in capacitance and ESL, judged against targetOhms.
    void addCurve(double fraction, std::optional<double> targetOhms) {
        DrawnCurve curve = graph_test::curveOf({graph_test::oneCapacitor}, 1, "/tmp/run1.txt");
        curve.run.inputs.targetImpedanceOhms = targetOhms;
        curve.run.net.fileName = "net.toml";
        curve.run.net.tolerance.capacitance = fraction;
        curve.run.net.tolerance.esl = fraction;
        curves.push_back(curve);
        graph1.showDrawnCurves(curves);
        form4.showDrawnCurves(curves);
    }

    QAction* envelopeAction() {
        return graph1.findChild<QAction*>(QStringLiteral("ToleranceEnvelope"));
    }
    QImage plot() { return graph1.findChild<CanvasView*>()->grab().toImage(); }

    GraphCanvases canvases;
    GraphDataWindow form4{canvases};
    GraphWindow graph1{canvases, form4};
    std::vector<DrawnCurve> curves;
    std::vector<QString> messages;
    MessageBoxHandler previousMessage;
};

TEST_F(ToleranceEnvelopeWindow, ZeroTolerancesGiveTheNominalCurveAndItsCompliance) {
    addCurve(0.0, 100.0);
    ASSERT_TRUE(envelopeAction()->isEnabled());
    envelopeAction()->trigger();
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
    ASSERT_TRUE(graph1.toleranceEnvelope().has_value());
    const ToleranceEnvelope& envelope = *graph1.toleranceEnvelope();
    ASSERT_FALSE(envelope.frequencyHz.empty());
    // Every board is the nominal one: |Z| as the closed form gives it.
    for (std::size_t i = 0; i < envelope.frequencyHz.size(); ++i) {
        const double closed = static_cast<double>(std::abs(graph_test::seriesRlcImpedance(
            graph_test::oneCapacitor, static_cast<long double>(envelope.frequencyHz[i]))));
        EXPECT_NEAR(envelope.minimumOhms[i], closed, closed * 1e-9) << envelope.frequencyHz[i];
        EXPECT_EQ(envelope.minimumOhms[i], envelope.maximumOhms[i]);
    }
    EXPECT_TRUE(form4.complianceText().contains(
        QStringLiteral("Black (run1.txt): yield: 1000 of 1000 boards meet the target (100 %")))
        << form4.complianceText().toStdString();
}

TEST_F(ToleranceEnvelopeWindow, ShowsTheBandUnderTheCurveAndTheYield) {
    // |Z| is about 20.9 ohm at 1 GHz: a board fails when its ESLs add up
    // more than 5 % high, which some of them do.
    addCurve(0.1, 22.0);
    const QImage before = plot();
    envelopeAction()->trigger();
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
    ASSERT_TRUE(graph1.toleranceEnvelope().has_value());
    const ToleranceEnvelope& envelope = *graph1.toleranceEnvelope();
    for (std::size_t i = 0; i < envelope.frequencyHz.size(); ++i) {
        EXPECT_LE(envelope.minimumOhms[i], envelope.p5Ohms[i]);
        EXPECT_LE(envelope.p5Ohms[i], envelope.p95Ohms[i]);
        EXPECT_LE(envelope.p95Ohms[i], envelope.maximumOhms[i]);
    }
    EXPECT_LT(envelope.minimumOhms.back(), envelope.maximumOhms.back());

    const QRegularExpression yield(QStringLiteral(
        R"(Black \(run1\.txt\): yield: (\d+) of 1000 boards meet the target \([0-9.]+ %, 95 % )"
        R"(interval [0-9.]+ to [0-9.]+ %\))"));
    const QRegularExpressionMatch found = yield.match(form4.complianceText());
    ASSERT_TRUE(found.hasMatch()) << form4.complianceText().toStdString();
    const int meeting = found.captured(1).toInt();
    EXPECT_GT(meeting, 0);
    EXPECT_LT(meeting, 1000);

    // The band shows on the screen; the canvas, which is printed, is untouched.
    const QImage after = plot();
    ASSERT_EQ(before.size(), after.size());
    int changed = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 100);

    // Clear graph takes the envelope and the yield away.
    curves.clear();
    graph1.showDrawnCurves(curves);
    form4.showDrawnCurves(curves);
    EXPECT_FALSE(graph1.toleranceEnvelope().has_value());
    EXPECT_TRUE(form4.complianceText().isEmpty());
}

TEST_F(ToleranceEnvelopeWindow, RefusedWithoutATargetOrTolerances) {
    addCurve(0.1, std::nullopt);
    EXPECT_FALSE(envelopeAction()->isEnabled());
    graph1.showToleranceEnvelope();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("no target")));
    curves.clear();
    DrawnCurve plain = graph_test::curveOf({graph_test::oneCapacitor}, 1, "/tmp/run1.txt");
    plain.run.inputs.targetImpedanceOhms = 1.0;
    curves.push_back(plain);
    graph1.showDrawnCurves(curves);
    EXPECT_FALSE(envelopeAction()->isEnabled());
    EXPECT_FALSE(graph1.toleranceEnvelope().has_value());
}

} // namespace
} // namespace bypass
