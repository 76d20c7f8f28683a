/*
 * A static registry of preference modules, kept in sModules by level from highest to lowest.
 * Lookups made without a level take the first module that matches, so higher levels win. A group
 * flagged "true" under PrefSharing in a non-shared module is read from the shared module.
 * User-level writes to such a group go there too, and CopySharedPreferences fills the shared
 * module with values it lacks. Typed Set and Get convert through strings: bools as "true" or
 * "false", paths through the registered variable substitutions, dates as PDF date text. Finalize
 * flushes, deletes owned modules and substitutions, and only then rethrows a flush failure.
 */
#include "services/preferences/GPreferences.h"

#include <exception>

#include "core/support/GStringSupport.h"
#include "core/text/encodings/GEncodingFallback.h"
#include "core/text/encodings/GUnicodeEncoding.h"
#include "core/values/GDateTime.h"
#include "services/filesystem/GFileSystem.h"
#include "services/preferences/GPrefFileModule.h"
#include "services/preferences/GPrefMemoryModule.h"
#include "services/preferences/GPrefSharedFileModule.h"

// Each entry deletes its module only when its owned flag is set.
GTable<GPreferences::GPrefsData> GPreferences::sModules;
GSharedObject<GEncoding const> GPreferences::sEncoding;
// Owns its objects: Finalize deletes them.
GTable<GVariableSubstitution*> GPreferences::sVariableSubstitutors;

namespace {

GBuffer const& SharingGroup() {
    static GBuffer const group("PrefSharing");
    return group;
}

GEncoding const* Unicode() { return GEncodingFallback::Get<GUnicodeEncoding>(); }

GString const& TrueText() {
    static GString const text("true");
    return text;
}

GString const& FalseText() {
    static GString const text("false");
    return text;
}

GPathName InFolder(GPathName const& folder, GString const& leaf) {
    GPathName path(folder);
    path.Append(leaf);
    return path;
}

}  // namespace

void GPreferences::Initialize() { sEncoding = Unicode(); }

void GPreferences::DeleteEntry(GPrefsData& entry) {
    // A module not owned is only forgotten.
    if (entry.owned)
        delete entry.module;
    entry.module = nullptr;
}

void GPreferences::Finalize() {
    std::exception_ptr failure;
    // The flush failure is held until the modules and substitutions are deleted, then rethrown.
    try {
        FlushPrefs();
    } catch (...) {
        failure = std::current_exception();
    }
    for (GPrefsData& entry : sModules)
        DeleteEntry(entry);
    sModules.Resize(0);
    sEncoding = nullptr;
    while (sVariableSubstitutors.GetCount() != 0) {
        // Deletes from the last entry backward.
        delete sVariableSubstitutors[sVariableSubstitutors.GetCount() - 1];
        sVariableSubstitutors.RemoveLastItem();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// With levels [10, 0, -5], adding level 3 inserts before 0, giving [10, 3, 0, -5]. Adding level 0
// replaces that entry's module. Setting the same module again does not delete it and only updates
// its owned flag.
void GPreferences::SetPrefModule(int level, GPrefModule* module, bool owned) {
    for (int i = 0; i < sModules.GetCount(); ++i) {
        GPrefsData& entry = sModules[i];
        if (entry.level == level) {
            if (entry.module != module)
                DeleteEntry(entry);
            entry.module = module;
            entry.owned = owned;
            return;
        }
        if (entry.level < level) {
            sModules.InsertItemAt(i, GPrefsData{level, module, owned});
            return;
        }
    }
    sModules.AddItem(GPrefsData{level, module, owned});
}

void GPreferences::SetDefaultModules(GString const& name, PrefDefaultModule flags) {
    GPathName userFolder;
    GPathName systemFolder;
    // The special folders, not the bare preference folders: whoever moves them moves these files.
    if ((flags & (cUserFileModule | cSharedFileModule)) != 0)
        userFolder = GFileSystem::GetSpecialPath(GFileSystem::cUserPrefsPath);
    if ((flags & cSystemFileModule) != 0)
        systemFolder = GFileSystem::GetSpecialPath(GFileSystem::cGlobalPrefsPath);
    if ((flags & cUserFileModule) != 0) {
        GString leaf(name);
        leaf += GString(".uprefs");
        SetPrefModule(cUserLevel, new GPrefFileModule(InFolder(userFolder, leaf), sEncoding.Get()), true);
    }
    // The shared module is given the Unicode encoding rather than sEncoding.
    if ((flags & cSharedFileModule) != 0)
        SetPrefModule(cSharedLevel, new GPrefSharedFileModule(InFolder(userFolder, GString("Kelvora.uprefs")), Unicode()),
                      true);
    if ((flags & cSystemFileModule) != 0) {
        GString leaf(name);
        leaf += GString(".sprefs");
        SetPrefModule(-4, new GPrefFileModule(InFolder(systemFolder, leaf), sEncoding.Get()), true);
    }
    if ((flags & cMemoryModule) != 0)
        SetPrefModule(-5, new GPrefMemoryModule(), true);
}

GPrefModule* GPreferences::GetPrefModule(int level) {
    for (GPrefsData const& entry : sModules)
        if (entry.level == level)
            return entry.module;
    return nullptr;
}

// The entry is copied before removal so that DeleteEntry still sees its module and owned flag.
void GPreferences::RemovePrefModule(int level) {
    for (int i = 0; i < sModules.GetCount(); ++i) {
        if (sModules[i].level != level)
            continue;
        GPrefsData entry = sModules[i];
        sModules.RemoveItemAt(i);
        DeleteEntry(entry);
        return;
    }
}

void GPreferences::SetEncoding(GEncoding const* encoding) {
    sEncoding = encoding;
    // Every registered module takes the new encoding as well, the shared one included.
    for (int i = sModules.GetCount() - 1; i >= 0; --i)
        sModules[i].module->SetEncoding(encoding);
}

void GPreferences::AddVariableSubstitution(GAutoPtr<GVariableSubstitution, GDeletePtr> substitution) {
    // Only a non-null object is taken. Release comes after AddItem, so if adding throws the
    // pointer still deletes the object.
    GVariableSubstitution* object = substitution.Get();
    if (object == nullptr)
        return;
    sVariableSubstitutors.AddItem(object);
    substitution.Release();
}

// Each pair names a target level and a source module. Levels without a module are skipped, and the
// copied entries become the target's own changes.
void GPreferences::UpdatePreferencesWith(GTable<GPair<int, GPrefModule const*>> const& updates) {
    for (GPair<int, GPrefModule const*> const& update : updates)
        if (GPrefModule* module = GetPrefModule(update.first))
            module->UpdateWith(update.second);
}

void GPreferences::FlushPrefs() {
    // Every module gets its chance to save; the first failure is reported after all have tried.
    std::exception_ptr failure;
    for (int i = 0; i < sModules.GetCount(); ++i) {
        try {
            sModules[i].module->FlushPrefs();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Shared values are seeded again after every module rereads.
void GPreferences::Refresh() {
    for (int i = 0; i < sModules.GetCount(); ++i)
        sModules[i].module->Refresh();
    CopySharedPreferences();
}

bool GPreferences::IsDirty() {
    for (GPrefsData const& entry : sModules)
        if (entry.module->IsDirty())
            return true;
    return false;
}

// Each module counts its own nesting, so starts and ends must pair per call here.
void GPreferences::StartUsingTempModules() {
    for (GPrefsData const& entry : sModules)
        entry.module->StartUsingTempModule();
}

void GPreferences::EndUsingTempModules(bool keep) {
    for (GPrefsData const& entry : sModules)
        entry.module->EndUsingTempModule(keep);
}

bool GPreferences::Has(int level, GBuffer const& group, GBuffer const& key) {
    GPrefModule* module = GetPrefModule(level);
    return module != nullptr && module->Has(group, key);
}

GString GPreferences::Get(int level, GBuffer const& group, GBuffer const& key) {
    GPrefModule* module = GetPrefModule(level);
    return module != nullptr ? module->Get(group, key) : GString();
}

void GPreferences::GetGroupNames(int level, GTable<GBuffer>& names) {
    if (GPrefModule* module = GetPrefModule(level))
        module->GetGroupNames(names);
}

void GPreferences::Remove(int level, GBuffer const& group, GBuffer const& key) {
    if (GPrefModule* module = GetPrefModule(level))
        module->Remove(group, key);
}

void GPreferences::Remove(int level, GBuffer const& group) {
    if (GPrefModule* module = GetPrefModule(level))
        module->RemoveGroup(group);
}

// Only user-level writes are redirected. With no shared module IsPrefSharing is false, so nothing
// is sent to a missing module.
GPrefModule* GPreferences::WriteTarget(int level, GBuffer const& group) {
    if (level == cUserLevel && IsPrefSharing(group))
        return GetPrefModule(cSharedLevel);
    return GetPrefModule(level);
}

void GPreferences::Set(int level, GBuffer const& group, GBuffer const& key, GString const& value) {
    if (GPrefModule* module = WriteTarget(level, group))
        module->Set(group, key, value);
}

void GPreferences::SetIgnoreTemp(int level, GBuffer const& group, GBuffer const& key, GString const& value) {
    if (GPrefModule* module = WriteTarget(level, group))
        module->SetIgnoreTemp(group, key, value);
}

void GPreferences::Set(int level, GBuffer const& group, GBuffer const& key, int value) {
    Set(level, group, key, GString(value));
}

void GPreferences::Set(int level, GBuffer const& group, GBuffer const& key, bool value) {
    // GetBool compares with "true" exactly, so any other stored text reads back false.
    Set(level, group, key, value ? TrueText() : FalseText());
}

void GPreferences::Set(int level, GBuffer const& group, GBuffer const& key, double value) {
    GString text;
    text.SetWithHighPrecision(value);
    Set(level, group, key, text);
}

void GPreferences::Set(int level, GBuffer const& group, GBuffer const& key, char const* value) {
    Set(level, group, key, GString(value));
}

void GPreferences::Set(int level, GBuffer const& group, GBuffer const& key, GPathName const& value) {
    GString text = value.GetCrossPlatformString();
    // Substitutions turn the path into variable form. The path Get reverses them with
    // SubstituteFromVariables.
    SubstituteToVariables(GVariableSubstitution::cPathString, text);
    Set(level, group, key, text);
}

void GPreferences::Set(int level, GBuffer const& group, GBuffer const& key, GDateTime const& value) {
    GBuffer pdfDate;
    value.GetAsPDFDateTime(pdfDate);
    // The PDF date bytes are taken as platform text; the date Get encodes them back with the same
    // encoding.
    Set(level, group, key, GString(pdfDate, GEncodingFallback::GetPlatform()));
}

void GPreferences::SetScramble(int level, GBuffer const& group, GBuffer const& key, GString const& value) {
    Set(level, group, key, GStringSupport::Scramble(value));
}

void GPreferences::SetScramble(int level, GBuffer const& group, GBuffer const& key, int value) {
    SetScramble(level, group, key, GString(value));
}

// The presence check looks only at the module at level. The value then goes through Set, so
// WriteTarget may place it in the shared module.
void GPreferences::SetDefault(int level, GBuffer const& group, GBuffer const& key, GString const& value) {
    GPrefModule* module = GetPrefModule(level);
    if (module == nullptr || module->Has(group, key))
        return;
    Set(level, group, key, value);
}

void GPreferences::SetPrefSharing(int level, GBuffer const& group, bool shared) {
    GPrefModule* module = GetPrefModule(level);
    if (module == nullptr)
        return;
    // The flag goes straight to the module at level under the group's name as key, bypassing
    // WriteTarget. Any values the shared module lacks are then copied into it.
    module->Set(SharingGroup(), group, shared ? TrueText() : FalseText());
    CopySharedPreferencesGroup(group);
}

// Takes the highest-level non-shared module that has the key.
GPrefModule* GPreferences::FindNonShared(GBuffer const& group, GBuffer const& key) {
    for (GPrefsData const& entry : sModules)
        if (entry.level != cSharedLevel && entry.module->Has(group, key))
            return entry.module;
    return nullptr;
}

GString GPreferences::GetNonSharedPref(GBuffer const& group, GBuffer const& key) {
    GPrefModule* module = FindNonShared(group, key);
    return module != nullptr ? module->Get(group, key) : GString();
}

// A shared group is read from the shared module only. Any other group is read from the highest
// non-shared module holding the key, or gives an empty string when none does.
GString GPreferences::Get(GBuffer const& group, GBuffer const& key) {
    if (IsPrefSharing(group))
        return GetPrefModule(cSharedLevel)->Get(group, key);
    return GetNonSharedPref(group, key);
}

void GPreferences::Get(GBuffer const& group, GBuffer const& key, GString& out) { out = Get(group, key); }

int GPreferences::GetInt32(GBuffer const& group, GBuffer const& key) { return Get(group, key).GetInt32(); }

void GPreferences::Get(GBuffer const& group, GBuffer const& key, int& out) { out = GetInt32(group, key); }

double GPreferences::GetReal(GBuffer const& group, GBuffer const& key) { return Get(group, key).GetReal(); }

void GPreferences::Get(GBuffer const& group, GBuffer const& key, double& out) { out = GetReal(group, key); }

bool GPreferences::GetBool(GBuffer const& group, GBuffer const& key) { return Get(group, key) == TrueText(); }

void GPreferences::Get(GBuffer const& group, GBuffer const& key, bool& out) { out = GetBool(group, key); }

GPathName GPreferences::GetPathName(GBuffer const& group, GBuffer const& key) {
    GPathName path;
    Get(group, key, path);
    return path;
}

void GPreferences::Get(GBuffer const& group, GBuffer const& key, GPathName& out) {
    GString text = Get(group, key);
    SubstituteFromVariables(GVariableSubstitution::cPathString, text);
    out.SetCrossPlatformString(text);
}

bool GPreferences::Get(GBuffer const& group, GBuffer const& key, GDateTime& out) {
    GBuffer bytes;
    Get(group, key).GetBuffer(bytes, GEncodingFallback::GetPlatform());
    // Returns whether the text parsed as a date.
    return out.SetFromPDFDateTime(bytes) != 0;
}

GString GPreferences::GetUnscramble(GBuffer const& group, GBuffer const& key) {
    return GStringSupport::DeScramble(Get(group, key));
}

int GPreferences::GetUnscrambleInt32(GBuffer const& group, GBuffer const& key) {
    return GetUnscramble(group, key).GetInt32();
}

// Unlike the non-shared read path, this counts the shared module too.
bool GPreferences::Has(GBuffer const& group, GBuffer const& key) {
    for (GPrefsData const& entry : sModules)
        if (entry.module->Has(group, key))
            return true;
    return false;
}

// The flag is read from the highest non-shared module. The PrefSharing group itself is never
// shared, so the flags stay out of the shared module.
bool GPreferences::IsPrefSharing(GBuffer const& group) {
    // Without a shared module a group stays with the per-user module, where its values are.
    if (group == SharingGroup() || GetPrefModule(cSharedLevel) == nullptr)
        return false;
    GPrefModule* module = FindNonShared(SharingGroup(), group);
    return module != nullptr && module->Get(SharingGroup(), group) == TrueText();
}

void GPreferences::CopySharedPreferencesGroup(GBuffer const& group) {
    GPrefModule* shared = GetPrefModule(cSharedLevel);
    if (shared == nullptr || !IsPrefSharing(group))
        return;
    // Only keys the shared module lacks are copied, and modules are visited from high to low. If
    // the user level holds w = "1" and a lower level w = "2", the shared module gets "1", and then
    // Has stops "2".
    for (GPrefsData const& entry : sModules) {
        if (entry.level == cSharedLevel)
            continue;
        GTable<GBuffer> keys;
        entry.module->GetGroupPreferences(group, keys);
        for (GBuffer const& key : keys)
            if (!shared->Has(group, key))
                shared->Set(group, key, entry.module->Get(group, key));
    }
}

void GPreferences::CopySharedPreferences() {
    // The candidate groups are the PrefSharing keys of every non-shared module, appended with
    // possible repeats. Groups flagged false are skipped by the IsPrefSharing check, and a
    // repeated group copies nothing new.
    GTable<GBuffer> groups;
    for (GPrefsData const& entry : sModules)
        if (entry.level != cSharedLevel)
            entry.module->GetGroupPreferences(SharingGroup(), groups);
    for (GBuffer const& group : groups)
        CopySharedPreferencesGroup(group);
}

bool GPreferences::WillSubstituteVariablesInPrefType(GVariableSubstitution::StringType type) {
    for (GVariableSubstitution* substitution : sVariableSubstitutors)
        if (substitution->WillSubstitute(type))
            return true;
    return false;
}

// Every substitution accepting the type is applied in the order it was registered.
void GPreferences::SubstituteFromVariables(GVariableSubstitution::StringType type, GString& text) {
    for (GVariableSubstitution* substitution : sVariableSubstitutors)
        if (substitution->WillSubstitute(type))
            substitution->SubstituteFromVariables(text);
}

void GPreferences::SubstituteToVariables(GVariableSubstitution::StringType type, GString& text) {
    for (GVariableSubstitution* substitution : sVariableSubstitutors)
        if (substitution->WillSubstitute(type))
            substitution->SubstituteToVariables(text);
}
