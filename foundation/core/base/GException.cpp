/*
 * Builds the framework's exceptions, registers the English texts of their ids, and turns an
 * exception that is being handled into a message. Each constructor stores an id. Except for the
 * out-of-memory id, it also asks CaptureContext for the current thread's location text, and copies
 * of the exception share that text through the shared pointer. The description is built from the
 * id alone, and the full description joins the context and the description through a two-slot
 * pattern. Initialize hands the id/text table to GStringPoolData, and DescribeCurrentException is
 * the helper that catch sites use.
 */
#include "core/base/GException.h"

#include <exception>
#include <string>

#include "core/base/GExceptionLocation.h"
#include "core/memory/GAllocator.h"
#include "core/text/GStringPoolData.h"
#include "core/text/GLngString.h"
#include "core/text/encodings/GEncodingFallback.h"
#include "core/text/encodings/GUTF8Encoding.h"

namespace {

// Any failure leaves the context empty: the exception being made must not be replaced by another.
// An allocation failure on this thread throws at once instead of starting the low-memory handling.
std::shared_ptr<const GLngString> CaptureContext() noexcept {
    // The try covers everything below, the guard included, so whatever throws inside ends in the
    // catch and the caller gets an empty context.
    try {
        // Declared first so it is in force for both the location lookup and the make_shared below;
        // its destructor ends it on a normal return and on a throw alike.
        GAllocator::FailFastScope failFast;
        // The text of the innermost location on this thread; outside any location it is empty.
        GLngString context = GExceptionLocation::GetLngDescription();
        // An empty text is stored as null rather than as an allocated empty string, so HasContext
        // stays false and GetLngFullDescription returns the bare description.
        if (context.IsEmpty())
            return nullptr;
        // The text is moved into one shared const block that every copy of the exception points
        // to, which is why copying an exception does not allocate.
        return std::make_shared<const GLngString>(std::move(context));
    } catch (...) {
        // Swallowing everything is what lets the constructors be noexcept: an exception escaping
        // from one of them would call std::terminate.
        return nullptr;
    }
}

// Pairs of id and English text. Where the header names an id, the constant is used, so the
// registered entry and the thrown id cannot drift apart. Entries containing %1 or %2 carry slots,
// like the pattern that GetLngFullDescription fills with AddLngString.
const GStringPoolDataStruct cTexts[] = {
    {GException::cGeneralException, "General Exception"},
    {GMemoryException::cID, "Out of memory"},
    {2452, "Invalid data to decode"},
    {2453, "Unexpected end of data"},
    {2454, "Could not read data from file"},
    {2455, "Problem using the ZLib compression library"},
    {2456, "A critical failure occurred in the JPEG library"},
    {2457, "Wrong or unknown PNG filter tag during decoding of an image"},
    {2458, "A critical failure occurred in the TIFF library"},
    {2459, "Action has been canceled"},
    {2460, "Could not open file to stream to"},
    {2461, "A critical failure occurred in the Jasper library"},
    {2462, "Invalid data to encode"},
    {2463, "Incorrect key length for AES encryption or decryption"},
    {2464, "Could not write data to file"},
    {40000, "File directory full"},
    {40001, "Disk or volume full"},
    {40002, "Volume not found"},
    {40003, "I/O error"},
    {40004, "Bad file name or volume name"},
    {40005, "File not open"},
    {40006, "Logical end-of-file reached"},
    {40007, "Attempt to position mark before the start of the file"},
    {40008, "Memory full (open) or file won't fit (load)"},
    {40009, "Too many files open"},
    {40010, "File or directory not found or incomplete path name"},
    {40011, "Volume is locked through hardware"},
    {40012, "File is locked"},
    {40013, "Volume is locked through software"},
    {40014, "Directory is not empty (or: One or more files are open or File is busy )"},
    {40015, "Duplicate file name and version / Destination file already exists / File found instead of folder"},
    {40016, "File already open for writing"},
    {GException::cInvalidParameter, "Invalid value passed a parameter"},
    {40018, "Invalid reference number"},
    {40019, "Volume is offline"},
    {40020, "Attempt to open locked file for writing, permissions error"},
    {40021, "No such drive"},
    {40022, "Not a Macintosh disk"},
    {40023, "Problem during rename"},
    {40024, "read/write permission doesn't allow writing"},
    {40025, "Directory not found or incomplete pathname"},
    {40026, "Attempt to move"},
    {40027, "Volume does not support Desktop manager. Not an HFS volume."},
    {40028, "non-hardware internal file system error"},
    {40029, "disk driver's hardware was disconnected"},
    {40030, "File ID not Found"},
    {40031, "File ID already exists"},
    {40032, "Specified file is a directory"},
    {40033, "Files on different volumes"},
    {40034, "Catalog has changed and catalog position may be invalid"},
    {40035, "can't exchange file with itself"},
    {40036, "File's EOF, offset, mark or size is too large"},
    {40037, "File or volume is too large for system"},
    {40038, "An FSRef parameter was invalid"},
    {40039, "A supplied fork name was invalid (i.e., was syntactically illegal for the given volume)"},
    {40040, "A non-optional buffer pointer was NULL"},
    {40041, "A file reference number does not correspond to a fork opened with the FSOpenFork, PBOpenForkSync , or PBOpenForkAsync functions"},
    {40042, "A FSCatalogInfoBitmap or FSVolumeInfoBitmap has one or more reserved or undefined bits set"},
    {40043, "A FSCatalogInfo pointer is NULL"},
    {40044, "A parameter was expected to identify a folder, but it identified some other kind of object (e.g. a file) instead."},
    {40045, "An attempt to specify a fork of a given file or directory, but that particular fork does not exist"},
    {40046, "A file or fork name was too long"},
    {40047, "A required file or fork name parameter was a NULL pointer, or the length of a filename was zero"},
    {40048, "An attempt to create a fork, but that fork already exists"},
    {40049, "The flags passed to FSOpenIterator are invalid"},
    {40050, "The value of an FSIterator parameter does not correspond to any currently open iterator"},
    {40051, "The iterator flags or container of an FSIterator are not supported by that call"},
    {40052, "An unknown error has occurred"},
    {40053, "The item to be registered is not an application"},
    {40054, "Data of the desired type is not available"},
    {40055, "No application in the Launch Services database matches the input criteria"},
    {40056, "Data is structured improperly"},
    {40057, "A launch of the application is already in progress"},
    {40058, "There is a problem communicating with the server process that maintains the Launch Services database"},
    {40059, "The filename extension to be hidden cannot be hidden"},
    {GException::cApplicationVersionNotFound, "Application version not found"},
    {40061, "Package root not found"},
    {40062, "Framework root not found"},
    {40063, "Unique file or folder can't be created"},
    {40064, "User does not have the correct access to the file"},
    {40065, "Destination file already exists"},
    {40066, "Path is not relative"},
    {40067, "Path is not absolute"},
    {40068, "Invalid path"},
    {40069, "Application root not found"},
    {40070, "Bundle reference not found"},
    {40071, "A Win32 Hresult Error has occurred"},
    {40072, "A Win32 Shell Error has occurred"},
    {40073, "A Win32 System Error has occurred"},
    {40074, "A UNIX System Error has occurred"},
    {40075, "Moving %1 to %2"},
    {40076, "Copying %1 to %2"},
    {40077, "Copying permissions from %1 to %2"},
    {40078, "Creating Alias %1 to %2"},
    {40079, "Opening %1 in the application %2"},
    {40090, "URLs are not supported as path names"},
    {40091, "Internal error. The file was found not locked. Please visit the support web site of the maker of this software for help."},
    {40092, "Internal error. Could not lock."},
    {40093, "Internal error. The lock file is still in use."},
    {40094, "The application could not open %1 because the file was created by another user. Please ask your Administrator to change the permissions for this file."},
    {40100, "Application %1 is not opened"},
    {40101, "Could not determine process number for %1"},
    {40102, "Could not build AppleEvent, error code: %1"},
    {40103, "Could not send AppleEvent, error code: %1"},
    {40104, "Could not launch %1, error code: %2"},
    {40105, "Application returned error code: %1"},
    {40106, "Application failed to execute the command"},
    {GException::cIPCNotListening, "Target application was not listening"},
    {40151, "Not all listening applications have received the broadcast"},
    {GException::cIPCNotRunning, "Target application was not running"},
    {GException::cIPCMessageTooLarge, "The message you tried to send was too large"},
    {GException::cUnknownIPCVersion, "Unknown IPC version"},
    {40155, "The message does not contain any data"},
    {GException::cShMemNoSpaceToWrite, "Not enough space left for the specified write operation"},
    {GException::cShMemNoDataToRead, "Not enough data left to read an object of the specified type"},
    {GException::cShMemInvalidID, "The specified shared memory identifier contains invalid characters"},
    {GException::cShMemReadFailed, "Unknown error while reading from the shared memory"},
    {GException::cShMemWriteFailed, "Unknown error while writing to the shared memory"},
    {GException::cShMemOpenFailed, "Could not open the specified shared memory"},
    {GException::cShMemCreateFailed, "Could not create the specified shared memory"},
    {GException::cShMemMapFailed, "Could not map the specified shared memory"},
    {GException::cShMemSizeMismatch, "The specified shared memory was already created with another file size"},
    {40169, "Could not initialize the shared memory layer"},
    {GException::cShMemResizeFailed, "Could not resize the shared memory"},
    {GException::cShMemTooManyInstances, "Too many instances to the same shared memory object opened"},
    {GException::cMutexCreateFailed, "The specified mutex could not be created"},
    {GException::cMutexInvalidID, "The specified mutex identifier contains invalid characters"},
    {GException::cMutexLockFailed, "Could not lock the mutex"},
    {GException::cMutexUnlockFailed, "Could not unlock the mutex"},
    {GException::cMutexInitFailed, "Could not create the mutex (common resources lock)"},
    {40205, "Could not create event"},
    {40206, "Could not set event"},
    {40207, "Could not release event"},
    {40250, "Could not load the specified framework bundle"},
    {40251, "Could not load the specified method"},
    {40252, "Could not load the specified variable"},
    {GException::cThreadNoResources, "System error, contact your System Administrator: \"The system lacked the necessary resources to create another thread, or the system-imposed limit on the total number of threads in a process would be exceeded.\""},
    {GException::cThreadInvalidAttributes, "System error, contact your System Administrator: \"Error creating thread: the value specified by attr is invalid.\""},
    {40255, "System error, contact your System Administrator: \"Error creating thread: permission denied\""},
    {GException::cThreadCreateFailed, "System error, contact your System Administrator: \"Error creating thread\""},
    {40270, "Random generator already initialised"},
    {40275, "Internal Cocoa file system error"},
    {40276, "Invalid search domain: Only user and local domains are supported"},
    {40277, "Invalid folder type: Cannot determine the path for the specified special folder."},
    {40278, "File does not exist: Failed to query date/time"},
    {40279, "Cannot read file attributes: Permissions not available"},
    {40280, "Cannot create the file: Unable to write to location or operation cannot overwrite existing item"},
    {40281, "Cannot find the file: Read permissions unavailable or the file may not exist"},
};

}  // namespace

// With no id given, the id is cGeneralException (2450), and a context is always attempted.
GException::GException() noexcept : mID(cGeneralException), mContext(CaptureContext()) {}

// mContext starts null, and only ids other than GMemoryException::cID (2451) capture one.
// GSimpleException(2451) therefore also has no context, yet it is still a plain GException and not
// a std::bad_alloc. Any other id is stored as is, whether or not the table has it.
GException::GException(int id) noexcept : mID(id) {
    // An out-of-memory exception takes no memory for its context.
    if (id != GMemoryException::cID)
        mContext = CaptureContext();
}

// When the last copy of an exception goes, this releases the shared context block.
GException::~GException() = default;

// Built from the id alone; the context never enters this form.
GLngString GException::GetLngDescription() const { return GLngString(mID); }

GLngString GException::GetLngFullDescription() const {
    // Taken through the virtual call, so a subclass's own description is the one that gets
    // wrapped.
    GLngString description = GetLngDescription();
    // With no context, the result is exactly GetLngDescription.
    if (mContext == nullptr)
        return description;
    // The pattern has two slots, filled in the order of the AddLngString calls below. A context
    // "Saving report" with id 40001 gives "Saving report: Disk or volume full"; swapping the two
    // calls would swap the parts.
    GLngString full(GString("%1: %2"));
    full.AddLngString(*mContext);
    full.AddLngString(description);
    return full;
}

// Goes through the virtual GetLngDescription, so an override of it also shapes this non-virtual
// result.
GString GException::GetDescription() const { return GetLngDescription().GetReadableString(); }

// Goes through the virtual GetLngFullDescription, so a subclass that overrides how the context is
// joined changes this text as well.
GString GException::GetFullDescription() const { return GetLngFullDescription().GetReadableString(); }

// The count comes from the array size, so adding an entry to the table needs no other change.
void GException::Initialize() { GStringPoolData::AddEnglishTexts(cTexts, static_cast<int>(sizeof cTexts / sizeof cTexts[0])); }

GSimpleException::~GSimpleException() = default;

GMemoryException::~GMemoryException() = default;

// Must run while an exception is being handled: the bare throw below rethrows the current
// exception, and with none active it calls std::terminate.
std::string DescribeCurrentException(bool byID) noexcept {
    try {
        // The inner try sorts the rethrown exception by type. The outer try catches whatever
        // escapes the handlers, such as a failed allocation while the string is built, and returns
        // an empty string instead.
        try {
            throw;
        } catch (GException const& e) {
            // With byID no text lookup happens at all; a canceled action gives "exception 2459".
            if (byID)
                return "exception " + std::to_string(e.GetExceptionID());
            // Spelled out here: the standard-string helpers live above the exceptions.
            GBuffer const bytes = e.GetDescription().GetBuffer(GEncodingFallback::Get<GUTF8Encoding>());
            // Copies exactly GetLength bytes, so the result does not depend on the terminator that
            // follows the buffer.
            return std::string(reinterpret_cast<char const*>(bytes.GetPtr()), static_cast<std::size_t>(bytes.GetLength()));
        } catch (std::exception const& e) {
            // what() is copied into the returned string while the exception object is still alive.
            return e.what();
        }
    } catch (...) {
        // Exceptions of any other type also fall through the inner handlers to this point and give
        // an empty string.
        return std::string();
    }
}
