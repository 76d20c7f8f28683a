#include "hostsdk/pdf/HostPdfWriter.h"

#include <QDateTime>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <memory>

#include "hostsdk/files/HostNewFile.h"
#include "hostsdk/pdf/HostPdfBoxes.h"
#include "hostsdk/pdf/HostPdfDrawnBytes.h"
#include "hostsdk/pdf/HostPdfPainter.h"
#include "hostsdk/text/HostGuiApplication.h"
#include "hostsdk/text/HostPdfDocumentText.h"
#include "hostsdk/trace/HostCallLog.h"

namespace {

// The room the drawn PDF is given at once: what a sheet's objects and the fonts take, within
// reason.
constexpr std::size_t cBytesOfASheet = 8 << 10;
constexpr std::size_t cBytesOfTheFonts = 256 << 10;
constexpr std::size_t cMostRoom = 64 << 20;

QPageSize SizeOf(const HostPdfSheet& sheet) {
    // Whole points up: the exact size goes into the media box afterwards.
    return QPageSize(QSizeF(std::ceil(sheet.width), std::ceil(sheet.height)), QPageSize::Point, QString(),
                     QPageSize::ExactMatch);
}

bool Draw(HostPdfDrawnBytes& pdf, const std::string& title, const std::vector<HostPdfSheet>& sheets,
          const HostPdfSettings& settings, std::string& error) {
    QPdfWriter writer(&pdf);
    writer.setTitle(QString::fromStdString(title));
    writer.setCreator(QStringLiteral("trovel-host"));
    writer.setResolution(HostPdfDocumentText::cResolution);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer.setPageSize(SizeOf(sheets.front()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = "cannot draw the PDF";
        return false;
    }
    const std::string date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")).toStdString();
    HostPdfPainter sheetPainter(painter, settings);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(SizeOf(sheets[i]));
            // The sheet before is written as the next page begins: its text is read back.
            const std::size_t written = pdf.Size();
            writer.newPage();
            if (!sheetPainter.CheckDrawn(pdf.Data(), pdf.Size(), written, false, error)) {
                painter.end();
                return false;
            }
        }
        if (HostCallLog::Enter("HostPdfWriter::DrawPage", std::to_string(i + 1))) {
            painter.end();
            error = "page " + std::to_string(i + 1) + " could not be drawn";
            return false;
        }
        // Qt's page is whole points high and hangs from the top: the sheet sits on its bottom.
        // (Setting the transform the painter has already would still write it again.)
        const QTransform shift = QTransform::fromTranslate(0, std::ceil(sheets[i].height) - sheets[i].height);
        if (painter.transform() != shift)
            painter.setTransform(shift);
        if (!sheetPainter.Draw(sheets[i], date, error)) {
            painter.end();
            return false;
        }
    }
    const std::size_t written = pdf.Size();
    if (!painter.end()) {
        error = "cannot draw the PDF";
        return false;
    }
    if (!sheetPainter.CheckDrawn(pdf.Data(), pdf.Size(), written, true, error))
        return false;
    sheetPainter.KeepFonts();
    return true;
}

}  // namespace

bool HostPdfWriter::Write(const std::string& file, const std::string& title, const std::vector<HostPdfSheet>& sheets,
                          const HostPdfSettings& settings, std::string& error) {
    if (sheets.empty()) {
        error = "no page to write";
        return false;
    }
    HostGuiApplication application;
    if (!application.CanDraw()) {
        error = "the process's Qt application cannot draw";
        return false;
    }
    // The file replaces one that stands at its name (the caller holds the name for it).
    HostNewFile written(file, HostNewFile::Replacing::File);
    if (!written.Open(error))
        return false;
    // Drawn in memory: the boxes' update is appended to the drawn bytes, and the whole is
    // written once.
    HostPdfDrawnBytes drawn(std::min(cBytesOfTheFonts + sheets.size() * cBytesOfASheet, cMostRoom));
    std::string update;
    if (!Draw(drawn, title, sheets, settings, error) ||
        !HostPdfBoxes::Update(drawn.Data(), drawn.Size(), sheets, update, error))
        return false;
    if (!written.Write(drawn.Data(), drawn.Size(), error))
        return false;
    // The file is half written when "HostPdfWriter::WriteFile" is called.
    if (HostCallLog::Enter("HostPdfWriter::WriteFile", file)) {
        error = file + ": could not be written";
        return false;
    }
    return written.Write(update.data(), update.size(), error) && written.Commit(error);
}
