#pragma once
// Writes the stand-in host's PDFs: sheets drawn with QPdfWriter (HostPdfPainter) in memory, then
// their boxes set (HostPdfBoxes) in an update appended to them. The PDF is written by
// HostNewFile and moved onto the target's name (replacing a file there) only once it is whole and
// synced: a failure at any step (the folder, a page, a character not drawn in a font that has it,
// a page that does not show the glyphs drawn for it, the boxes, the disk) leaves no file of the
// target's name and no temporary file behind, and says the system's reason ("No space left on
// device"). A PDF that drew every page of a document keeps the families its text is drawn in for
// the document's package (HostPdfPainter::KeepFonts).
//
// Drawing needs a QGuiApplication: when the process has none, one is made for the time of the
// writing (on the "offscreen" platform unless QT_QPA_PLATFORM names another); a process whose
// Qt application is a QCoreApplication only cannot draw. Each page is a host call
// "HostPdfWriter::DrawPage" (with the page number) that failure injection can make fail, and so
// is the write of the file, "HostPdfWriter::WriteFile", made when the file holds part of the PDF.
#include <string>
#include <vector>

#include "hostsdk/pdf/HostPdfSettings.h"
#include "hostsdk/pdf/HostPdfSheet.h"

class HostPdfWriter {
public:
    // `title` goes into the PDF's information.
    static bool Write(const std::string& file, const std::string& title, const std::vector<HostPdfSheet>& sheets,
                      const HostPdfSettings& settings, std::string& error);
};
