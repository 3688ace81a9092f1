/*
 * Forwards the graph calls to the wrapped output and, once checkAgainst has set a target, checks
 * the same curve points beside them. Points become a Piece, and join folds each Piece into the
 * running result. For condensed curves, CheckedReduction carries the graph's reduction together
 * with one Piece per cut, and extendCurvePiece takes the two apart again. Pieces must arrive in
 * curve order, because lastExceeds_ remembers only how the previous points ended.
 */
#include "engine/run/compliance_graph_output.h"

#include "engine/sweep/sweep_frequency.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace bypass {

namespace {

// Checks the points of one stretch as TargetCompliance does, keeping whether
// its first and last points were above the target.
class PieceCheck {
  public:
    PieceCheck(double targetOhms, double fromHz, double toHz)
        : check_(targetOhms, fromHz, toHz), targetOhms_(targetOhms), fromHz_(fromHz), toHz_(toHz) {}

    void add(double frequencyHz, double magnitudeOhms) {
        // Both ends of the range count, and a point exactly on the target does not exceed it.
        // Points outside leave the flags alone.
        if (frequencyHz >= fromHz_ && frequencyHz <= toHz_) {
            const bool exceeds = magnitudeOhms > targetOhms_;
            if (!any_) {
                first_ = exceeds;
                any_ = true;
            }
            last_ = exceeds;
        }
        check_.add(frequencyHz, magnitudeOhms);
    }

    ComplianceGraphOutput::Piece piece() const { return {check_.result(), first_, last_}; }

  private:
    TargetCompliance check_;
    double targetOhms_, fromHz_, toHz_;
    bool any_ = false, first_ = false, last_ = false;
};

// The graph's own reduction, with every piece checked beside it.
class CheckedReduction : public CurveReduction {
  public:
    CheckedReduction(std::unique_ptr<CurveReduction> graph, const ComplianceResult& target)
        : graph_(std::move(graph)), targetOhms_(target.targetOhms), fromHz_(target.fromHz),
          toHz_(target.toHz), current_(targetOhms_, fromHz_, toHz_) {}

    void clear() override {
        graph_->clear();
        pieces_.clear();
        current_ = PieceCheck(targetOhms_, fromHz_, toHz_);
    }
    void add(const double* frequenciesHz, const double* magnitudesOhms, int count) override {
        graph_->add(frequenciesHz, magnitudesOhms, count);
        for (int i = 0; i < count; ++i) {
            current_.add(frequenciesHz[i], magnitudesOhms[i]);
        }
    }
    // Cutting both sides together keeps the indexes aligned: piece n here covers the same points
    // as piece n of the graph's reduction. Points added after the last cut belong to no piece yet.
    void cut() override {
        graph_->cut();
        pieces_.push_back(current_.piece());
        current_ = PieceCheck(targetOhms_, fromHz_, toHz_);
    }

    const CurveReduction& graph() const { return *graph_; }
    const ComplianceGraphOutput::Piece& piece(int index) const {
        return pieces_.at(static_cast<size_t>(index));
    }

  private:
    std::unique_ptr<CurveReduction> graph_;
    // These must stay declared before current_, whose initialiser reads them.
    double targetOhms_, fromHz_, toHz_;
    PieceCheck current_;
    std::vector<ComplianceGraphOutput::Piece> pieces_;
};

// Positive above the target: twice the target gives 20 * log10(2), about 6.02 dB, and a point on
// it gives 0.
double marginDb(double magnitudeOhms, double targetOhms) {
    return 20 * std::log10(magnitudeOhms / targetOhms);
}

} // namespace

// Starts afresh: an earlier result and its open band are dropped. Exponents 6 and 9 give 1 MHz to
// 1 GHz.
void ComplianceGraphOutput::checkAgainst(double targetOhms, const SweepRange& range) {
    ComplianceResult start;
    start.targetOhms = targetOhms;
    start.fromHz = exactPowerOfTen(range.startExponent);
    start.toHz = exactPowerOfTen(range.endExponent);
    compliance_ = start;
    lastExceeds_ = false;
}

std::optional<ComplianceResult> ComplianceGraphOutput::compliance() const {
    return compliance_;
}

// Callers make sure compliance_ is set. Example with a target of 0.1 ohms: a band open up to 2 MHz
// with a worst of 0.15 meets a piece whose first band runs from 2.1 to 3 MHz with a worst of 0.2.
// The result is one band ending at 3 MHz, worst 0.2, margin about 6.02 dB.
void ComplianceGraphOutput::join(const Piece& piece) {
    ComplianceResult& joined = *compliance_;
    std::vector<ComplianceBand>::const_iterator next = piece.result.bands.begin();
    // A band open at the end of what came before goes on into this piece.
    if (lastExceeds_ && piece.firstExceeds && next != piece.result.bands.end()) {
        ComplianceBand& open = joined.bands.back();
        open.toHz = next->toHz;
        // The first of the highest points stays the worst.
        if (next->worstMagnitudeOhms > open.worstMagnitudeOhms) {
            open.worstFrequencyHz = next->worstFrequencyHz;
            open.worstMagnitudeOhms = next->worstMagnitudeOhms;
        }
        open.worstMarginDb = marginDb(open.worstMagnitudeOhms, joined.targetOhms);
        ++next;
    }
    joined.bands.insert(joined.bands.end(), next, piece.result.bands.end());
    // A piece with no points checked says nothing about the curve. Taking its lastExceeds, which
    // is false, would split a band that is still open.
    if (piece.result.pointsChecked > 0) {
        joined.pointsChecked += piece.result.pointsChecked;
        lastExceeds_ = piece.lastExceeds;
    }
}

void ComplianceGraphOutput::drawgraphframe(int curveNumber, const std::string& outputFileName) {
    graph_.drawgraphframe(curveNumber, outputFileName);
}

void ComplianceGraphOutput::beginCurve(double frequencyHz, double magnitudeOhms) {
    // The first point comes again as a curve point.
    graph_.beginCurve(frequencyHz, magnitudeOhms);
}

// A single point is joined as a piece of its own, so neighbouring points above the target grow one
// band.
void ComplianceGraphOutput::extendCurve(double frequencyHz, double magnitudeOhms) {
    graph_.extendCurve(frequencyHz, magnitudeOhms);
    if (compliance_) {
        PieceCheck check(compliance_->targetOhms, compliance_->fromHz, compliance_->toHz);
        check.add(frequencyHz, magnitudeOhms);
        join(check.piece());
    }
}

void ComplianceGraphOutput::extendCurvePoints(const double* frequenciesHz,
                                              const double* magnitudesOhms, int count) {
    graph_.extendCurvePoints(frequenciesHz, magnitudesOhms, count);
    if (compliance_) {
        PieceCheck check(compliance_->targetOhms, compliance_->fromHz, compliance_->toHz);
        for (int i = 0; i < count; ++i) {
            check.add(frequenciesHz[i], magnitudesOhms[i]);
        }
        join(check.piece());
    }
}

std::unique_ptr<CurveReduction> ComplianceGraphOutput::newCurveReduction() {
    std::unique_ptr<CurveReduction> graph = graph_.newCurveReduction();
    // A null from the graph is passed on unwrapped. Without a target the graph's own reduction is
    // returned, so the target must not be set between this call and extendCurvePiece, which would
    // then reject the reduction.
    if (graph == nullptr || !compliance_) {
        return graph;
    }
    return std::make_unique<CheckedReduction>(std::move(graph), *compliance_);
}

void ComplianceGraphOutput::extendCurvePiece(const CurveReduction& reduction, int piece) {
    if (!compliance_) {
        graph_.extendCurvePiece(reduction, piece);
        return;
    }
    const auto* checked = dynamic_cast<const CheckedReduction*>(&reduction);
    if (checked == nullptr) {
        throw std::logic_error("extendCurvePiece: not a reduction made by newCurveReduction");
    }
    // The graph gets back the reduction it made itself, not the wrapper around it.
    graph_.extendCurvePiece(checked->graph(), piece);
    join(checked->piece(piece));
}

void ComplianceGraphOutput::markResonances(const std::vector<double>& frequenciesHz) {
    graph_.markResonances(frequenciesHz);
}

void ComplianceGraphOutput::drawTargetLine(double impedanceOhms) {
    graph_.drawTargetLine(impedanceOhms);
}

} // namespace bypass
