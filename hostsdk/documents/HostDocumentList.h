/*
 * Serves IDocumentList from the host's open documents through a const reference: it never opens or
 * closes anything, and the list must outlive it.
 */
#pragma once
// The host's implementation of IDocumentList over its open documents.
#include "hostsdk/boss/CPMUnknown.h"
#include "hostsdk/documents/HostOpenDocuments.h"
#include "hostsdk/documents/IDocumentList.h"

class HostDocumentList : public CPMUnknown<IDocumentList> {
public:
    HostDocumentList(IPMUnknown* boss, const HostOpenDocuments& documents)
        : CPMUnknown<IDocumentList>(boss),
          mDocuments(documents) {}

    std::int32_t GetDocCount() const override;
    IDocument* GetNthDoc(std::int32_t n) const override;

private:
    const HostOpenDocuments& mDocuments;
};
