/*
 * Implements IOpenDocumentUtils over the host's open documents, which it changes by opening files.
 */
#pragma once
// The host's implementation of IOpenDocumentUtils over its open documents.
#include "hostsdk/boss/CPMUnknown.h"
#include "hostsdk/documents/HostOpenDocuments.h"
#include "hostsdk/utils/IOpenDocumentUtils.h"

class HostOpenDocumentUtils : public CPMUnknown<IOpenDocumentUtils> {
public:
    HostOpenDocumentUtils(IPMUnknown* boss, HostOpenDocuments& documents)
        : CPMUnknown<IOpenDocumentUtils>(boss),
          mDocuments(documents) {}

    ErrorCode OpenDocument(const IDFile& file, UIDRef* opened, std::int32_t window, std::int32_t lock,
                           std::int32_t conversion) override;

private:
    // Non-const, unlike in the book and front-document utilities, because opening goes through a
    // non-const member.
    HostOpenDocuments& mDocuments;
};
