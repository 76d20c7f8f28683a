#pragma once
// The command line of trovel-host (see Usage() or trovel-host --help):
//   trovel-host [options] BUNDLE
//   trovel-host --check FILE [--events FILE]
//     --check FILE      say whether FILE opens as --document or --book would open it (and whether
//                       a book's chapters can be read), then end; no bundle is loaded
//     --document FILE   open a document from its sample file (repeatable; the last is in front)
//     --book FILE       open a book from its sample file (repeatable; the last is current)
//     --run ID          run an action (repeatable, in order); ID in decimal or 0x-hexadecimal
//     --unit ID         the measurement-unit preference's unit class (default points)
//     --fail NAME[#N]   make the host call NAME fail, every time or only its Nth time (repeatable)
//     --crash NAME[#N]  end the host by SIGKILL at the call NAME, its first or its Nth time (repeatable)
//     --script FILE     the choices that drive the plug-in's dialogs, one per line
//     --save-folder DIR where untitled documents are saved (without it, saving one fails)
//     --pace MS         milliseconds between two script steps (default 10; 0 to 60000)
//     --events FILE     append the run's events to FILE as JSON lines (see ToolEventLog)
//     --calls           print every call made to the host as it happens
//     --help            print this text
#include <cstdint>
#include <string>
#include <vector>

#include "hostsdk/session/IMeasurementUnitPrefs.h"

struct HostOptions {
    std::string bundle;
    std::vector<std::string> documents;
    std::vector<std::string> books;
    std::vector<std::uint32_t> runs;
    std::uint32_t unit = IMeasurementUnitPrefs::cPointsUnit;
    std::vector<std::string> faults;
    std::vector<std::string> crashes;
    std::string script;
    std::string saveFolder;
    std::string events;
    std::string check;
    int paceMs = 10;
    bool calls = false;
    bool help = false;

    // False with `error` set for a command line that cannot be run.
    static bool Parse(int argc, char const* const* argv, HostOptions& options, std::string& error);
    static std::string Usage();
};
