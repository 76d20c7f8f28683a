#pragma once
// How the stand-in host sets a document's text in its PDF: in the first font the document names
// that is not missing (HostPdfFontChoice::TextFamily), else DejaVu Sans, at one size and line
// height, by one text setter for the whole document. The PDF painter takes its setter from here,
// and so does the list of the fonts a document's PDF draws its text in (a package's fonts), which
// therefore names the fonts the PDF embeds for the text without a PDF being written. A PDF that
// drew every page of a document hands its fonts over (Keep): a package made afterwards sets none
// of that document's text again.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "hostsdk/files/HostDocumentRecord.h"
#include "hostsdk/text/HostPdfTextSetter.h"

class QPaintDevice;

class HostPdfDocumentText {
public:
    // The device units per inch the PDF is drawn and its text set in: one unit is a point.
    static constexpr int cResolution = 72;

    // A setter for the text of `document`, measuring for `device`.
    static std::unique_ptr<HostPdfTextSetter> Setter(const HostDocumentRecord& document, QPaintDevice* device);
    // The families the text of all pages of `documents` is drawn in, each once, in the order
    // they are first drawn in (each document set as its own PDF is); false with `error` set when
    // this process cannot set text.
    // A document's are worked out once while it stays as it was: a package's list of fonts and
    // its report share them, and share those of a PDF that drew all its pages.
    static bool Fonts(const std::vector<const HostDocumentRecord*>& documents, std::vector<std::string>& families,
                      std::string& error);
    // Adds the family `run` of `setter` is drawn in to `families` unless it is there already or
    // the run draws nothing (and so puts no font into the PDF).
    static void AddFamily(const HostPdfTextSetter& setter, const HostPdfTextRun& run,
                          std::vector<std::string>& families);
    // Remembers the families the text of all pages of `document` is drawn in, in the order of its
    // pages, for Fonts.
    static void Keep(const HostDocumentRecord& document, const std::vector<std::string>& families);
    // How many documents' text Fonts has set in this process.
    static std::size_t SettingPasses();

private:
    static std::vector<std::string> DocumentFonts(const HostDocumentRecord& document, QPaintDevice* device);
    // The families of a document with the same text worked out before; false when none was.
    static bool Known(const HostDocumentRecord& document, std::vector<std::string>& families);
};
