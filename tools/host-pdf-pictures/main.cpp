// Writes the PDFs behind the stand-in host's review pictures: a page of a sample document with
// bleed, slug and every printer's mark, and a spread of the same document, and the page of the
// sample brochure whose artwork runs into the bleed, with its marks; each exported through the
// host's PDF export command. Usage: trovel-host-pdf-pictures FOLDER BROCHURE (writes
// marked-page.pdf, marked-spread.pdf and sample-bleed-page.pdf into FOLDER; BROCHURE is
// samples/Brochure.json).
#include <QCommandLineParser>
#include <QStringList>

#include <iostream>
#include <string>

#include "hostsdk/base/IPDFExportPrefs.h"
#include "hostsdk/base/InterfacePtr.h"
#include "hostsdk/commands/CmdUtils.h"
#include "hostsdk/commands/IPDFExportData.h"
#include "hostsdk/commands/ISysFileData.h"
#include "hostsdk/documents/HostDocument.h"
#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/documents/IPageList.h"
#include "hostsdk/host/HostObjectClasses.h"
#include "hostsdk/host/StandInHost.h"

namespace {

HostDocumentRecord Sample() {
    HostDocumentRecord document;
    document.name = "Brochure.indd";
    document.pageWidth = 420;
    document.pageHeight = 595;
    document.bleed = {9, 9, 9, 9};
    document.slug = {36, 36, 18, 18};
    document.pages.clear();
    char const* const titles[] = {"Brochure", "Inside left", "Inside right"};
    for (char const* title : titles) {
        HostPageRecord page;
        page.text = {title, "Exported by the stand-in host", "with bleed, slug and printer's marks"};
        page.hasRectangle = true;
        page.rectangle[0] = 36;
        page.rectangle[1] = 140;
        page.rectangle[2] = 348;
        page.rectangle[3] = 220;
        document.pages.push_back(page);
    }
    document.fonts.push_back({"DejaVu Serif", false});
    return document;
}

bool Export(HostDocument* document, char const* range, bool spreads, std::string const& pdf) {
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(HostObjectClasses::cPDFExportCommand));
    InterfacePtr<IPDFExportPrefs> prefs(command.get(), IPDFExportPrefs::cDefaultIID);
    InterfacePtr<ISysFileData> file(command.get(), ISysFileData::cDefaultIID);
    InterfacePtr<IPDFExportData> data(command.get(), IPDFExportData::cDefaultIID);
    InterfacePtr<IPageList> pageList(document, IPageList::cDefaultIID);
    if (!prefs || !file || !data || !pageList)
        return false;
    prefs->SetUseDocumentBleed(true);
    prefs->SetIncludeSlug(true);
    prefs->SetSpreads(spreads);
    prefs->SetCropMarks(true);
    prefs->SetBleedMarks(true);
    prefs->SetRegistrationMarks(true);
    prefs->SetColorBars(true);
    prefs->SetPageInformation(true);
    prefs->SetMarksOffset(12);
    prefs->SetMarksWeight(0.5);
    file->Set(IDFile(PMString(pdf)));
    UIDList pages(document->GetDocDataBase());
    if (pageList->PageRangeStringToUIDList(range, &pages) != cSuccess)
        return false;
    data->SetPageUIDList(pages, prefs->GetSpreads() == 1);
    data->SetDocumentName(document->GetName());
    return CmdUtils::ProcessCommand(command.get()) == cSuccess;
}

}  // namespace

// The parser's own help text needs a Qt application, which the PDF writer makes itself later.
char const* const cUsage = "Usage: trovel-host-pdf-pictures FOLDER BROCHURE\n"
                           "Writes the PDFs behind the stand-in host's review pictures into FOLDER; BROCHURE is\n"
                           "samples/Brochure.json.\n";

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    bool const parsed = parser.parse(arguments);
    if (parsed && parser.isSet(help)) {
        std::cout << cUsage;
        return 0;
    }
    if (!parsed || parser.positionalArguments().size() != 2) {
        std::cerr << "trovel-host-pdf-pictures: "
                  << (parsed ? std::string("two arguments expected") : parser.errorText().toStdString()) << "\n"
                  << cUsage;
        return 2;
    }
    const std::string folder = parser.positionalArguments()[0].toStdString();
    HostDocumentRecord brochure;
    std::string error;
    if (!HostDocumentFile::ReadDocument(parser.positionalArguments()[1].toStdString(), brochure, error)) {
        std::cerr << "trovel-host-pdf-pictures: " << error << "\n";
        return 1;
    }
    StandInHost host;
    HostDocument* document = host.Documents().OpenDocument(Sample());
    HostDocument* sample = host.Documents().OpenDocument(brochure);
    // The brochure's third page: its picture runs off three edges into the bleed.
    if (!Export(document, "1", false, folder + "/marked-page.pdf") ||
        !Export(document, "2-3", true, folder + "/marked-spread.pdf") ||
        !Export(sample, "3", false, folder + "/sample-bleed-page.pdf")) {
        std::cerr << "trovel-host-pdf-pictures: the export failed\n";
        return 1;
    }
    return 0;
}
