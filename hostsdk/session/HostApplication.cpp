/*
 * Answers the application's queries: the action manager through the boss held apart, the document
 * list through this object's own boss.
 */
#include "hostsdk/session/HostApplication.h"

#include "hostsdk/base/InterfaceCast.h"
#include "hostsdk/trace/HostCallLog.h"

IActionManager* HostApplication::QueryActionManager() const {
    // When the log's Enter answers true, the caller gets null.
    if (HostCallLog::Enter("IApplication::QueryActionManager"))
        return nullptr;
    return InterfaceCast<IActionManager>(mActionManager->QueryInterface(IActionManager::cDefaultIID));
}

IDocumentList* HostApplication::QueryDocumentList() const {
    if (HostCallLog::Enter("IApplication::QueryDocumentList"))
        return nullptr;
    return InterfaceCast<IDocumentList>(QueryInterface(IDocumentList::cDefaultIID));
}
