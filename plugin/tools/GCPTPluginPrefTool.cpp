/*
 * Reads and writes the plug-in's remembered export choices through GPreferences, and prunes the
 * per-Trovelor groups. A Trovelor's group name is its GUID as UTF-8 bytes, built by UTF8 on every
 * call, so the Has, Get, Set and pruning calls all address the same group. The update without
 * arguments lists the offered GUIDs first and prunes only when that list is non-empty.
 */
#include "plugin/tools/GCPTPluginPrefTool.h"

#include "core/base/GException.h"
#include "core/text/encodings/GASCIIEncoding.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "plugin/tools/ZARidizoTools.h"
#include "services/preferences/GPrefModule.h"
#include "services/preferences/GPreferences.h"

namespace GCPTPluginPrefTool {

GBuffer const cPluginUI_GroupId("ZARidizoUI");
GBuffer const cLastSelectedPDFSetting("LastSelectedPDFSetting");
GBuffer const cIncludeFilePackageChecked("IncludeFilePackageChecked");
GBuffer const cFilePath_GroupId("SmartFileList");
GBuffer const cFilePath_PrefIdMaxCount("MaxCount");
GBuffer const cFilePath_PrefIdNamePrefix("FilePathName_");

namespace {

// Every write and the pruning use this level, while the Get and Has calls pass no level.
constexpr int cLevel = GPreferences::cUserLevel;

GBuffer UTF8(GString const& text) { return text.GetBuffer(GUTF8Encoding::GetInstance()); }

bool Contains(GTable<GBuffer> const& table, GBuffer const& bytes) {
    for (GBuffer const& item : table)
        if (item == bytes)
            return true;
    return false;
}

}  // namespace

void GetLastUsedPDFSetting(GString& name) { name = GPreferences::Get(cPluginUI_GroupId, cLastSelectedPDFSetting); }

void SetLastUsedPDFSetting(GString const& name) {
    GPreferences::Set(cLevel, cPluginUI_GroupId, cLastSelectedPDFSetting, name);
}

bool HasIncludeFilePackageValue(GString const& guid) {
    return GPreferences::Has(UTF8(guid), cIncludeFilePackageChecked);
}

bool GetIncludeFilePackageValue(GString const& guid) {
    // Only a stored value whose UTF-8 bytes are exactly "true" gives true; any other stored text
    // gives false.
    return UTF8(GPreferences::Get(UTF8(guid), cIncludeFilePackageChecked)) == GBuffer("true");
}

void SetIncludeFilePackageValue(GString const& guid, bool value) {
    GPreferences::Set(cLevel, UTF8(guid), cIncludeFilePackageChecked,
                      GString(value ? "true" : "false", GASCIIEncoding::GetInstance()));
}

bool GetOfferedTrovelorGUIDs(GTable<GBuffer>& guids) {
    guids.Resize(0);
    try {
        GTable<ZARidizoTools::PluginTrovelor> trovelors;
        ZARidizoTools::GetPluginTrovelors(trovelors);
        for (ZARidizoTools::PluginTrovelor const& trovelor : trovelors)
            if (trovelor.hasGUID)
                guids.AddItem(UTF8(trovelor.guid));
    } catch (GException const&) {
        // A throw part-way clears what was gathered, so a partial list never reaches the pruning,
        // which would otherwise drop the groups of Trovelors not yet read.
        guids.Resize(0);
    }
    return guids.GetCount() > 0;
}

void UpdatePDFSettingsInPreferences() {
    GTable<GBuffer> guids;
    if (GetOfferedTrovelorGUIDs(guids))
        UpdatePDFSettingsInPreferences(guids);
}

void UpdatePDFSettingsInPreferences(GTable<GBuffer> const& offeredGUIDs) {
    GPrefModule* const module = GPreferences::GetPrefModule(cLevel);
    if (module == nullptr || offeredGUIDs.GetCount() == 0)
        return;
    GTable<GBuffer> groups;
    GPreferences::GetGroupNames(cLevel, groups);
    for (GBuffer const& group : groups)
        if (module->Has(group, cIncludeFilePackageChecked) && !Contains(offeredGUIDs, group))
            GPreferences::Remove(cLevel, group);
}

}  // namespace GCPTPluginPrefTool
