#pragma once
// One line of the host's call log: a call made to the host (or by the host into a plug-in), or a
// notice of what the host showed or saw (an alert, a modal state, a broken rule). A notice that a
// script may want to act on also carries a short event name and its facts by name, so that no one
// reads them back out of the sentence.
#include <string>
#include <vector>

struct HostEventFact {
    std::string name;
    std::string value;
    // The value is a whole number written in decimal.
    bool number = false;
    // A list of texts instead of the value.
    bool isList = false;
    std::vector<std::string> list;
};

struct HostCallEntry {
    enum Kind { cCall, cNotice, cViolation };
    Kind kind = cCall;
    std::string text;
    // Empty for a plain notice, a call or a broken rule.
    std::string event;
    std::vector<HostEventFact> facts;
};
