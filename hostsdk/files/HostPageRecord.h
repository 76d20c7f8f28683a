#pragma once
// One page of a sample document: lines of text set in a text frame, and an optional rectangle of
// artwork, in points from the page's top left corner. The rectangle may reach past the page's
// edges into the bleed; a page without a frame of its own sets its text in the default frame.
#include <string>
#include <vector>

struct HostPageRecord {
    // The margin of the default text frame on every side of the page.
    static constexpr double cDefaultFrameMargin = 36;

    std::vector<std::string> text;
    bool hasRectangle = false;
    double rectangle[4] = {0, 0, 0, 0};  // x, y, width, height
    bool hasFrame = false;
    double frame[4] = {0, 0, 0, 0};  // x, y, width, height

    // The frame the text stands in on a page of that size: its own, or the page within the margin.
    void TextFrame(double pageWidth, double pageHeight, double (&out)[4]) const {
        if (hasFrame) {
            for (int i = 0; i < 4; ++i)
                out[i] = frame[i];
            return;
        }
        // A page too small for the margin on one axis gives its text the page's whole extent there.
        const double margin = cDefaultFrameMargin;
        const bool wide = pageWidth > 2 * margin;
        const bool tall = pageHeight > 2 * margin;
        out[0] = wide ? margin : 0;
        out[1] = tall ? margin : 0;
        out[2] = wide ? pageWidth - 2 * margin : pageWidth;
        out[3] = tall ? pageHeight - 2 * margin : pageHeight;
    }
};
