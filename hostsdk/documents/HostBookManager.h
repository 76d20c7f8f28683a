/*
 * Serves IBookManager from the host's open documents, held by reference, so HostOpenDocuments must
 * outlive this object.
 */
#pragma once
// The host's implementation of IBookManager over its open books.
#include "hostsdk/boss/CPMUnknown.h"
#include "hostsdk/documents/HostOpenDocuments.h"
#include "hostsdk/documents/IBookManager.h"

class HostBookManager : public CPMUnknown<IBookManager> {
public:
    HostBookManager(IPMUnknown* boss, HostOpenDocuments& documents)
        : CPMUnknown<IBookManager>(boss),
          mDocuments(documents) {}

    std::int32_t GetBookCount() const override;
    IBook* GetCurrentActiveBook() const override;
    IBook* FindBook(const IDFile& file) const override;
    void SetCurrentActiveBook(IBook* book) override;

private:
    // Not owned; books opened or made current elsewhere show up here at once.
    HostOpenDocuments& mDocuments;
};
