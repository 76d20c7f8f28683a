#pragma once
// The host's implementation of IActiveContext: the session's own context.
#include "hostsdk/actions/IActiveContext.h"
#include "hostsdk/boss/CPMUnknown.h"

class HostActiveContext : public CPMUnknown<IActiveContext> {
public:
    explicit HostActiveContext(IPMUnknown* boss) : CPMUnknown<IActiveContext>(boss) {}
};
