/*
 * Declares the one-document package interface, adding only the document to package to the shared
 * package options.
 */
#pragma once
// The package of one document (IPackageOptions).
#include "hostsdk/commands/IPackageOptions.h"
#include "hostsdk/documents/IDocument.h"

class IPackageCommand : public IPackageOptions {
public:
    static constexpr PMIID cDefaultIID = 0x13A09;
    static constexpr const char* cInterfaceName = "IPackageCommand";

    virtual void SetDocument(IDocument* document) = 0;
};
