// Save Graph...: the graph canvas as a picture for other programs, a PNG at
// the screen's resolution or at 300 dots per inch, an SVG drawing or a PDF
// page, the format chosen by the name's extension, written through the safe
// writer like every other file.
#pragma once

#include "graph/canvas.h"

#include <optional>
#include <string>
#include <vector>

namespace bypass {

enum class GraphPictureFormat { Png, Svg, Pdf };

// By the extension, in any case: .png, .svg or .pdf; nothing for any other.
std::optional<GraphPictureFormat> graphPictureFormat(const std::string& fileName);

// The picture's bytes: PNG at pngDotsPerInch (96 for the screen, 300 for
// print), SVG and PDF at the canvas's own size in twips.
std::string graphPictureBytes(const Canvas& canvas, GraphPictureFormat format, int pngDotsPerInch);

// Writes the picture to fileName, never over one of runFiles (the drawn
// runs' reports and list files). Returns an empty text, or a message naming
// the file and the reason; then nothing was written.
std::string saveGraphPicture(const Canvas& canvas, const std::string& fileName, int pngDotsPerInch,
                             const std::vector<std::string>& runFiles);

} // namespace bypass
