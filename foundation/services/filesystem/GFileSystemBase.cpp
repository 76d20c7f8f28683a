/*
 * Implements the template's algorithms that go beyond forwarding to Imp: fitting a name to a byte
 * limit, recursive removal and copying, default special paths, and unique-name creation. Removal
 * handles an alias at the top and leaves the rest to PMacFolderRemoval. The copies walk
 * Imp::ListFolder entries, recurse into folders, and then copy the names that have no text form by
 * their bytes. CreateUnique shares one atomic counter per kind (file or folder) with every thread
 * of the process. The explicit instantiation at the end compiles all of this once, for
 * PMacFileSystemImp.
 */
#include "services/filesystem/GFileSystemBase.h"

#include "core/base/GCustomException.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/support/GStdSupport.h"
#include "services/filesystem/PMacFileSystemImp.h"
#include "services/filesystem/PMacFolderRemoval.h"

// ---- Names ----

GString GFileSystemSupport::FitName(GString const& stem, GString const& ending, std::size_t maxBytes) {
    // Lengths are counted in UTF-8 bytes, not characters. Example: stem "aé", ending ".x",
    // maxBytes 4 gives 3 + 2 = 5 bytes; cut is 2, which lands on é's second byte, so it steps back
    // to 1 and the result is "a.x".
    std::string const tail = GStdSupport::ToUTF8(ending);
    std::string head = GStdSupport::ToUTF8(stem);
    if (head.size() + tail.size() <= maxBytes)
        return stem + ending;
    // When the cut is reached, head is longer than cut, so head[cut] below stays in range.
    std::size_t cut = maxBytes > tail.size() ? maxBytes - tail.size() : 0;
    // Back to the first byte of the character the cut falls in.
    while (cut > 0 && (static_cast<unsigned char>(head[cut]) & 0xC0) == 0x80)
        --cut;
    head.resize(cut);
    return GStdSupport::FromUTF8(head + tail);
}

// ---- Recursive ----

template <class Imp>
bool GFileSystemBase<Imp>::RemoveFolder(GPathName const& p, int removeKinds, int descendKinds) {
    Checked(p);
    if (!Imp::FolderExists(p))
        return false;
    // The alias is handled before anything else, so a walk into its target starts only when the
    // descend mask asks for it.
    if (Imp::IsAlias(p)) {
        // Without bit 4 in descendKinds, only the link is removed and never what it points to.
        if ((descendKinds & 4) == 0) {
            Imp::RemoveFolderOnly(p);
            return true;
        }
        GPathName target;
        Imp::GetAliasTarget(p, target);
        // The link and its target folder are removed only when the target's contents went
        // entirely. If anything was kept, both stay, yet the call still answers true because the
        // folder existed.
        if (PMacFolderRemoval::RemoveContents(target, removeKinds, descendKinds)) {
            Imp::RemoveFolderOnly(p);
            PMacFolderRemoval::RemoveFolder(target, removeKinds, descendKinds);
        }
        return true;
    }
    PMacFolderRemoval::RemoveFolder(p, removeKinds, descendKinds);
    return true;
}

template <class Imp>
void GFileSystemBase<Imp>::RemoveFolderContent(GPathName const& p, int removeKinds, int descendKinds) {
    Checked(p);
    PMacFolderRemoval::RemoveContents(p, removeKinds, descendKinds);
}

template <class Imp>
void GFileSystemBase<Imp>::CopyDateTimeInfo(GPathName const& s, GPathName const& d) {
    Checked(s, d);
    // One value is reused: creation date first, then modification date.
    GDateTime date;
    Imp::GetCreationDateTime(s, date);
    Imp::SetCreationDateTime(d, date);
    Imp::GetModificationDateTime(s, date);
    Imp::SetModificationDateTime(d, date);
}

template <class Imp>
void GFileSystemBase<Imp>::CopyPermissionsRecursive(GPathName const& s, GPathName const& d) {
    Checked(s, d);
    for (Entry const& entry : Imp::ListFolder(s, nullptr)) {
        const GPathName counterpart = Counterpart(d, entry.path);
        // Children are handled before the entry's own permissions. Entries that are neither file
        // nor folder are skipped. Each counterpart must already exist under d.
        if (entry.isFolder)
            CopyPermissionsRecursive(entry.path, counterpart);
        if (entry.isFolder || entry.isFile)
            Imp::CopyPermissions(entry.path, counterpart);
    }
}

template <class Imp>
void GFileSystemBase<Imp>::CopyFolderTo(GPathName const& s, GPathName const& destFolder, GPathName& newPath,
                                        bool overwrite) {
    Checked(s, destFolder);
    // The check runs before CreateFolder, so a destination inside the source leaves no partial
    // copy behind.
    Imp::CheckNotInside(Counterpart(destFolder, s), s);
    newPath = Counterpart(destFolder, s);
    // A false result means the folder is already there. With overwrite, the copy merges into it.
    if (!Imp::CreateFolder(newPath) && !overwrite)
        throw GSimpleException(cDestinationExists);
    Imp::CopyAttributes(s, newPath);
    CopyEntries(s, newPath, overwrite);
    // Dates are set after the entries are written, since writing them would change the folder's
    // modification date. Locking comes after every other change.
    CopyDateTimeInfo(s, newPath);
    Imp::CopyPermissions(s, newPath);
    Imp::SetObjectLocked(newPath, Imp::IsItemLocked(s));
}

template <class Imp>
void GFileSystemBase<Imp>::CopyEntries(GPathName const& s, GPathName const& newPath, bool overwrite) {
    // ListFolder fills this with the raw bytes of names that have no path text. These names are
    // copied in the second loop.
    std::vector<std::string> untexted;
    for (Entry const& entry : Imp::ListFolder(s, &untexted)) {
        GPathName copied;
        // Plain files keep their leaf through CopyFileAs. Aliases to files go through CopyFileTo,
        // subfolders go through CopyFolderTo (which checks containment again), and everything else
        // is copied as a link.
        if (entry.isFile && !entry.isAlias)
            Imp::CopyFileAs(entry.path, Counterpart(newPath, entry.path), overwrite, entry.isRegular);
        else if (entry.isFile)
            Imp::CopyFileTo(entry.path, newPath, copied, overwrite);
        else if (entry.isFolder)
            CopyFolderTo(entry.path, newPath, copied, overwrite);
        else
            CopyLink(entry.path, newPath, overwrite);
    }
    // Names that no path text can hold go by their bytes.
    for (std::string const& name : untexted)
        Imp::CopyEntryByName(s, name, newPath, overwrite, false);
}

template <class Imp>
void GFileSystemBase<Imp>::CopyFolderContentsTo(GPathName const& s, GPathName const& destFolder, bool overwrite) {
    Checked(s, destFolder);
    Imp::CheckNotInside(Counterpart(destFolder, s), s);
    std::vector<std::string> untexted;
    for (Entry const& entry : Imp::ListFolder(s, &untexted)) {
        const GPathName counterpart = Counterpart(destFolder, entry.path);
        // A file that already exists at the destination (cDuplicate) is left as it is, and the
        // walk goes on. Any other error propagates.
        if (entry.isFile) {
            try {
                GPathName copied;
                Imp::CopyFileTo(entry.path, destFolder, copied, overwrite);
            } catch (GException const& e) {
                if (e.GetExceptionID() != cDuplicate)
                    throw;
            }
        } else if (entry.isFolder) {
            // The result is ignored, so an existing folder is merged into. Unlike CopyFolderTo, no
            // dates, permissions or lock are copied here.
            Imp::CreateFolder(counterpart);
            Imp::CopyAttributes(entry.path, counterpart);
            CopyFolderContentsTo(entry.path, counterpart, overwrite);
        } else {
            CopyLink(entry.path, destFolder, overwrite);
        }
    }
    for (std::string const& name : untexted)
        Imp::CopyEntryByName(s, name, destFolder, overwrite, true);
}

template <class Imp>
void GFileSystemBase<Imp>::CopyLink(GPathName const& link, GPathName const& destFolder, bool overwrite) {
    GPathName copied;
    Imp::CopyFileTo(link, destFolder, copied, overwrite, false);
}

// ---- Special paths, unique names ----

template <class Imp>
GPathName GFileSystemBase<Imp>::DefaultSpecialPath(int id) {
    // Under(int, ...) goes through GetSpecialPath, so a resource folder set with AddSpecialPath is
    // honoured and stored. Under with a function asks Imp directly.
    switch (id) {
    case cUserApplicationDataPath: return Of(&Imp::GetUserApplicationDataFolder);
    case cPlatformSystemPath: return Of(&Imp::GetSystemFolder);
    case cDllPath: return Of(&Imp::GetDllPath);
    case cApplicationPath: return Of(&Imp::GetApplicationPath);
    case cUserPreferencePath: return Of(&Imp::GetUserPreferenceFolder);
    case cGlobalPreferencePath: return Of(&Imp::GetGlobalPreferenceFolder);
    case cTempPath: return Of(&Imp::GetGlobalTempFolder);
    case cSystemPath: return Of(&Imp::GetSystemFolder);
    case cCMapPath: return Under(cResourcePath, "CMap");
    case cResourcePath: return Of(&Imp::GetResourceFolder);
    case cFontMetricsPath: return Under(cResourcePath, "FontMetrics");
    case cStringsPath: return Under(cResourcePath, "Lng");
    case cICCPath: return Under(cResourcePath, "ICC");
    case cGlobalPrefsPath: return Under(&Imp::GetGlobalPreferenceFolder, "Kelvora Prefs Folder");
    case cUserPrefsPath: return Under(&Imp::GetUserPreferenceFolder, "Kelvora Prefs Folder");
    case cXMLPath: return Under(cResourcePath, "xml");
    case cPackageCachePath: return Under(cUserApplicationDataPath, "Kelvora");
    case cArtworkPath: return Under(cResourcePath, "Artwork");
    // An unknown id, cOwnFolderPath included, gives an empty path. SetSpecialPathToDefault stores
    // that empty path, so GetSpecialPath returns it instead of throwing.
    default: return GPathName();
    }
}

template <class Imp>
void GFileSystemBase<Imp>::CreateUnique(GPathName const& tmpl, bool isFile, GPathName& out, GFileType const* type,
                                        bool setExtension, FolderHandle const* in) {
    Checked(tmpl);
    const GPathName branch = tmpl.GetBranch();
    // A handle means the folder is already open, so nothing is made by path.
    if (in == nullptr && !Imp::FolderExists(branch))
        Imp::CreateFolder(branch);
    GString leaf = tmpl.GetLeaf();
    const GString stop("/");  // never inside a leaf: ends every search below
    // Example: "tmp_XXX.log" finds "_X" at 3, and the run starts at 4. For a file, "report.txt"
    // with no X becomes "reportXXXXX.txt". For a folder, the whole leaf is used, giving
    // "report.txtXXXXX".
    int position = leaf.Find(GString("_X"));
    if (position >= 0) {
        ++position;
    } else {
        position = leaf.FindFirst('X');
        if (position < 0) {
            GString bare = isFile ? tmpl.GetLeafWithoutExtension() : leaf;
            bare += stop;
            position = bare.FindFirst('/');
            leaf.Insert(position, GString("XXXXX"));
        }
    }
    GString probe = leaf;
    probe += stop;
    // The "/" guarantees a non-X stop. In "tmp_XXX.log/", FindFirstNot from 4 gives 7, so the run
    // is 3 and range is 1000.
    const int run = probe.FindFirstNot('X', position) - position;
    // Every X of the run is replaced, but the counter stays within what 32 bits can count.
    const int digits = run;
    int range = 1;
    for (int i = 0; i < run && i < cMaxCounterDigits; ++i)
        range *= 10;
    std::atomic<int>& counter = Counter(isFile);
    int seen = counter.load();
    if (seen == -1) {
        // The seed mixes the clock with a stack address. The first value is random within range.
        unsigned seed = static_cast<unsigned>(std::clock()) ^ static_cast<unsigned>(reinterpret_cast<uintptr_t>(&out));
        const int seeded = rand_r(&seed) % range;
        // Seeded once: a thread that loses the race takes the winner's seed.
        if (counter.compare_exchange_strong(seen, seeded))
            seen = seeded;
    }
    const int before = seen;
    auto next = [range](int value) { return value + 1 < range ? value + 1 : 0; };
    // A search that finds no name leaves the counter as it found it, unless another thread moved
    // it meanwhile.
    auto restore = [&] { counter.compare_exchange_strong(seen, before); };
    // A folder made in a shared temporary folder is for this user only.
    const bool privateFolder = in == nullptr && !isFile && Imp::IsSharedFolder(branch);
    // At most range numbers are tried per call.
    for (int tries = 0; tries < range; ++tries) {
        // The try claims its number by moving the counter one past it, so no other thread of
        // this process proposes the same name; a counter another thread moved is followed.
        int value = 0;
        // A counter left by a call with a larger range can be at or beyond this range, so it
        // restarts at 0. Each failed exchange reloads seen. Example: with range 1000, a counter of
        // 999 gives value 999 and stores 0.
        do {
            value = seen >= 0 && seen < range ? seen : 0;
        } while (!counter.compare_exchange_weak(seen, next(value)));
        // seen keeps the value this thread stored, so restore only undoes the counter when no
        // other thread has moved it since.
        seen = next(value);
        GString number;
        number.SetInt(value, digits);
        GString name = leaf;
        name.Remove(position, run);
        name.Insert(position, number);
        GPathName candidate = branch;
        candidate.Append(name);
        bool created = false;
        try {
            // A false result means an item of the same kind already holds the name, and the next
            // number is tried.
            created = in != nullptr ? Imp::CreateNewItemIn(*in, name, true)
                      : isFile      ? Imp::CreateFile(candidate, type, setExtension)
                      : privateFolder ? Imp::CreatePrivateFolder(candidate, false)
                                      : Imp::CreateFolder(candidate);
        } catch (GException const& e) {
            // Only a name taken by another kind of item is worth a next try.
            if (e.GetExceptionID() != cDuplicate) {
                restore();
                out.Clear();
                // With the system's reason: a full disk is no lack of free names.
                GString text = GSimpleException(cUniqueFailed).GetDescription();
                GString const cause = e.GetDescription();
                if (!cause.IsEmpty()) {
                    text += GString(": ");
                    text += cause;
                }
                throw GCustomException(cUniqueFailed, text);
            }
        }
        if (created) {
            out = candidate;
            return;
        }
    }
    // Every number in the range was taken.
    restore();
    out.Clear();
    throw GSimpleException(cUniqueFailed);
}

template class GFileSystemBase<PMacFileSystemImp>;
