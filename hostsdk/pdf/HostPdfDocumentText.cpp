#include "hostsdk/pdf/HostPdfDocumentText.h"

#include <QBuffer>
#include <QPdfWriter>

#include <algorithm>

#include "hostsdk/pdf/HostGuiApplication.h"
#include "hostsdk/pdf/HostPdfFontChoice.h"

namespace {

constexpr double cTextSize = 12;
constexpr double cLineHeight = cTextSize * 1.4;

// A family as the user knows it: Qt names one that several foundries make "family [foundry]".
QString WithoutFoundry(const QString& family) {
    const int foundry = family.lastIndexOf(QStringLiteral(" ["));
    return foundry > 0 && family.endsWith(QLatin1Char(']')) ? family.left(foundry) : family;
}

}  // namespace

std::unique_ptr<HostPdfTextSetter> HostPdfDocumentText::Setter(const HostDocumentRecord& document,
                                                               QPaintDevice* device) {
    QFont font(HostPdfFontChoice::TextFamily(document));
    font.setPointSizeF(cTextSize);
    return std::make_unique<HostPdfTextSetter>(font, cLineHeight, device);
}

bool HostPdfDocumentText::Fonts(const std::vector<const HostDocumentRecord*>& documents,
                                std::vector<std::string>& families, std::string& error) {
    families.clear();
    const HostGuiApplication application;
    if (!application.CanDraw()) {
        error = "the process's Qt application cannot set text";
        return false;
    }
    // The pages are set as the PDF painter sets them, on a PDF device of the same resolution.
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter device(&nowhere);
    device.setResolution(cResolution);
    for (const HostDocumentRecord* document : documents) {
        const std::unique_ptr<HostPdfTextSetter> setter = Setter(*document, &device);
        for (const HostPageRecord& page : document->pages) {
            if (page.text.empty())
                continue;
            double frame[4];
            page.TextFrame(document->pageWidth, document->pageHeight, frame);
            const HostPdfSetText set = setter->Set(page.text, QRectF(frame[0], frame[1], frame[2], frame[3]));
            for (const HostPdfTextRun& run : set.runs) {
                const std::string family = WithoutFoundry(setter->Family(run.font)).toStdString();
                // A run of what draws nothing puts no font into the PDF.
                if (std::find(families.begin(), families.end(), family) == families.end() &&
                    !setter->Glyphs(run).isEmpty())
                    families.push_back(family);
            }
        }
    }
    return true;
}
