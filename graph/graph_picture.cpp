/*
 * Renders a canvas to PNG, SVG or PDF entirely in memory, and writes a file only once the bytes
 * are complete. The save path checks the name and the run files first, then picks the format,
 * renders, and hands the bytes to an output file that is created, written and committed in that
 * order. Whichever step fails, its reason comes back as text, and an empty text means success. The
 * two vector formats share one painting routine and differ only in their scale per twip.
 */
#include "graph/graph_picture.h"

#include "engine/files/file_problem.h"
#include "engine/files/output_file.h"
#include "graph/screen_drawing.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cctype>

namespace bypass {

namespace {

constexpr double twipsPerInchHere = 1440;

// A dot before the last slash belongs to a directory, so "out.d/graph" has no extension, while
// "out.d/graph.PNG" gives "png".
std::string lowerExtension(const std::string& fileName) {
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string extension = fileName.substr(dot + 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char of a non-ASCII name can hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The canvas drawn afresh at pixelsPerTwip on its own background.
void paintCanvas(QPainter& painter, const Canvas& canvas, double pixelsPerTwip) {
    painter.fillRect(
        QRectF(0, 0, canvas.widthTwips() * pixelsPerTwip, canvas.heightTwips() * pixelsPerTwip),
        canvas.background());
    ScreenDrawing how;
    how.pixelsPerTwip = pixelsPerTwip;
    paintForScreen(painter, canvas, how);
}

} // namespace

std::optional<GraphPictureFormat> graphPictureFormat(const std::string& fileName) {
    const std::string extension = lowerExtension(fileName);
    if (extension == "png") {
        return GraphPictureFormat::Png;
    }
    if (extension == "svg") {
        return GraphPictureFormat::Svg;
    }
    if (extension == "pdf") {
        return GraphPictureFormat::Pdf;
    }
    return std::nullopt;
}

std::string graphPictureBytes(const Canvas& canvas, GraphPictureFormat format, int pngDotsPerInch) {
    // The buffer writes into this array by pointer, so the array is declared first and outlives
    // it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    switch (format) {
    case GraphPictureFormat::Png: {
        QImage image = renderForScreen(canvas, pngDotsPerInch, 1);
        // Qt takes the density in dots per metre and an inch is 0.0254 m: 300 dots per inch become
        // 11811. Programs that honour it show the picture at its physical size.
        image.setDotsPerMeterX(qRound(pngDotsPerInch / 0.0254));
        image.setDotsPerMeterY(qRound(pngDotsPerInch / 0.0254));
        image.save(&buffer, "PNG");
        break;
    }
    case GraphPictureFormat::Svg: {
        // At 96 units to the inch, the size a browser shows it at.
        const double perTwip = 96 / twipsPerInchHere;
        // One twip is 96/1440 = 1/15 unit, so 9000 twips become 600 units.
        const QSize size(qRound(canvas.widthTwips() * perTwip),
                         qRound(canvas.heightTwips() * perTwip));
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);
        svg.setTitle(QStringLiteral("Impedance graph"));
        // Declared after the generator, the painter is destroyed first at the end of the block.
        // That ends the painting and completes the drawing before the bytes are returned; the PDF
        // case relies on the same order.
        QPainter painter(&svg);
        paintCanvas(painter, canvas, perTwip);
        break;
    }
    case GraphPictureFormat::Pdf: {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(QStringLiteral("Impedance graph"));
        pdf.setResolution(1440); // a twip a unit
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // A point is 20 twips. ExactMatch keeps this size from being replaced by a standard paper
        // size close to it.
        pdf.setPageSize(QPageSize(QSizeF(canvas.widthTwips() / 20.0, canvas.heightTwips() / 20.0),
                                  QPageSize::Point, QString(), QPageSize::ExactMatch));
        QPainter painter(&pdf);
        // At a resolution of 1440 the scale is exactly 1, and it follows if the resolution above
        // is changed.
        paintCanvas(painter, canvas, pdf.resolution() / twipsPerInchHere);
        break;
    }
    }
    return bytes.toStdString();
}

std::string saveGraphPicture(const Canvas& canvas, const std::string& fileName, int pngDotsPerInch,
                             const std::vector<std::string>& runFiles) {
    const std::string shown = "\"" + printableName(fileName) + "\"";
    if (isBlankName(fileName)) {
        return "Cannot save the graph: no file name was given";
    }
    // Blank run names are skipped, since they stand for no file to protect.
    for (const std::string& runFile : runFiles) {
        if (!isBlankName(runFile) && sameFile(fileName, runFile)) {
            return "Cannot save the graph as " + shown + ": it is a file of a drawn run";
        }
    }
    const std::optional<GraphPictureFormat> format = graphPictureFormat(fileName);
    if (!format) {
        return "Cannot save the graph as " + shown + ": the name must end in .png, .svg or .pdf";
    }
    // Rendering comes before the output file is created, so a picture that fails to render leaves
    // the destination untouched.
    const std::string bytes = graphPictureBytes(canvas, *format, pngDotsPerInch);
    if (bytes.empty()) {
        return "Cannot save the graph as " + shown + ": the picture could not be made";
    }
    OutputFile file("picture");
    if (std::optional<FileProblem> problem = file.create(fileName)) {
        return problem->message();
    }
    file.write(bytes);
    // Success is reported only after the commit, not after the write.
    const std::optional<FileProblem> problem = file.commit();
    return problem ? problem->message() : std::string();
}

} // namespace bypass
