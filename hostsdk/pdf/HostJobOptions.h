#pragma once
// The stand-in's job-options files: the PDF export settings as text, one "key = value" a line
// (blank lines and lines beginning with "#" are skipped; lines may end in CR LF or CR). Keys,
// each at most once; a key not given keeps its default (HostPdfSettings):
//   useDocumentBleed, includeSlug, spreads, cropMarks, bleedMarks, registrationMarks,
//   colorBars, pageInformation                               true or false
//   bleedTop, bleedBottom, bleedInside, bleedOutside         points, 0 to IPDFExportPrefs::cMaximumBleed
//   marksOffset                                              points, 0 to cMaximumMarksOffset
//   marksWeight                                              points, above 0 up to cMaximumMarksWeight
// Numbers are read in the C locale. A file larger than 64 KiB, an unknown or repeated key, or a
// value out of its range makes the whole file invalid. A file is read as the host reads every
// file it takes (HostFileReader): what is not a regular file is refused at once, with what it is,
// and no more than 64 KiB and a byte are read of any file.
#include <cstddef>
#include <string>

#include "hostsdk/pdf/HostPdfSettings.h"

class HostJobOptions {
public:
    static constexpr std::size_t cMaximumSize = 64 * 1024;

    // True with `settings` replaced; false with `error` set and `settings` untouched.
    static bool Read(const std::string& file, HostPdfSettings& settings, std::string& error);
    static bool Parse(const std::string& text, HostPdfSettings& settings, std::string& error);
    static std::string Format(const HostPdfSettings& settings);
};
