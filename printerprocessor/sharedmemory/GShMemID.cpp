/*
 * Validates identifier bytes and keeps a process-wide dictionary of special identifiers, keyed by
 * number. Initialize fills the dictionary, GetSpecialID reads from it, and Finalize empties it.
 */
#include "printerprocessor/sharedmemory/GShMemID.h"

#include "core/base/GException.h"
#include "core/containers/GDict.h"
#include "core/text/GString.h"
#include "core/text/encodings/GASCIIEncoding.h"

namespace {

GDict<int, GShMemID>& SpecialIDs() {
    static GDict<int, GShMemID> sSpecialIDs(5);
    return sSpecialIDs;
}

bool IsIDByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

GShMemID::GShMemID(GBuffer const& id) { CheckAndInitialize(id); }

GShMemID::GShMemID(char const* id) { CheckAndInitialize(id); }

GShMemID::GShMemID(GString const& id) {
    GEncoding const* ascii = GASCIIEncoding::GetInstance();
    GBuffer bytes = id.GetBuffer(ascii);
    // If converting back from ASCII does not give the original string, some character had no ASCII
    // form.
    if (!(GString(bytes, ascii) == id))
        throw GSimpleException(GException::cShMemInvalidID);
    CheckAndInitialize(bytes);
}

void GShMemID::CheckAndInitialize(char const* text) { CheckAndInitialize(GBuffer(text)); }

void GShMemID::CheckAndInitialize(GBuffer const& bytes) {
    // Empty input returns without assigning, so an identifier that already holds bytes keeps them.
    if (bytes.IsEmpty())
        return;
    for (int i = 0; i < bytes.GetLength(); ++i) {
        if (!IsIDByte(bytes.GetPtr()[i]))
            throw GSimpleException(GException::cShMemInvalidID);
    }
    // mID is assigned only after every byte passed the check, so a throw leaves the old identifier
    // unchanged.
    mID = bytes;
}

GShMemID& GShMemID::operator+=(GShMemID const& other) {
    mID += other.mID;
    return *this;
}

GShMemID operator+(GShMemID const& a, GShMemID const& b) {
    GBuffer joined = a.GetBuffer();
    joined += b.GetBuffer();
    return GShMemID(joined);
}

void GShMemID::Initialize() {
    GDict<int, GShMemID>& ids = SpecialIDs();
    ids.Put(cQueueProcessPart, GShMemID("P"));
    ids.Put(cTableBasePart, GShMemID("G"));
    ids.Put(cMPart, GShMemID("M"));
    ids.Put(cQueueRegistrationPart, GShMemID("MQ"));
    ids.Put(cPSPart, GShMemID("PS"));
    // This must run after cTableBasePart is put, because it is built from it: "G" + "IPC" gives
    // "GIPC".
    ids.Put(cTablePart, GetSpecialID(cTableBasePart) + GShMemID("IPC"));
    ids.Put(cTestTablePart, GetSpecialID(cTableBasePart) + GShMemID("IPCTest"));
}

void GShMemID::Finalize() { SpecialIDs().RemoveAll(); }

GShMemID const& GShMemID::GetSpecialID(int number) {
    // For an unknown number, a reference to this single static empty identifier is returned; it
    // stays valid for the whole program.
    static const GShMemID cEmpty;
    GDict<int, GShMemID>& ids = SpecialIDs();
    int slot = 0;
    if (!ids.GetExistingIndex(number, slot))
        return cEmpty;
    return ids.GetValueAt(slot);
}
