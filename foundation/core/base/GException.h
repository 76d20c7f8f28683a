#pragma once
// The exceptions of the framework. Each carries a numeric id, whose English text
// GException::Initialize registers, and a context: what the thread that made the exception was
// working on, taken from its innermost GExceptionLocation (empty outside any location). The
// message for a user is the context, ": " and the id's text.
//
// Callers may rely on:
// - Making an exception never fails because of its context: any failure while the context is
//   captured, out of memory included, leaves the context empty. The capture never touches the
//   process's out-of-memory handler, so other threads allocating meanwhile are not disturbed.
// - Copies share the (unchangeable) context and custom text: copying never allocates or throws.
// - GMemoryException (2451) takes no context and is a std::bad_alloc as well; the other
//   exceptions are not std::exception objects.
// - Destroying an exception never throws.
// The descriptions are GLngString and GString, only declared here because the containers that
// GString is made of include this header: callers that read them include GLngString.h.
#include <memory>
#include <new>
#include <string>

class GLngString;
class GString;

class GException {
public:
    // "General Exception": the id of an exception made without one.
    static constexpr int cGeneralException = 2450;
    // Ids thrown by name across the layers; Initialize registers their texts with the others.
    static constexpr int cInvalidParameter = 40017;
    static constexpr int cApplicationVersionNotFound = 40060;
    static constexpr int cIPCNotListening = 40150;
    static constexpr int cIPCNotRunning = 40152;
    static constexpr int cIPCMessageTooLarge = 40153;
    static constexpr int cUnknownIPCVersion = 40154;
    static constexpr int cShMemNoSpaceToWrite = 40160;
    static constexpr int cShMemNoDataToRead = 40161;
    static constexpr int cShMemInvalidID = 40162;
    static constexpr int cShMemReadFailed = 40163;
    static constexpr int cShMemWriteFailed = 40164;
    static constexpr int cShMemOpenFailed = 40165;
    static constexpr int cShMemCreateFailed = 40166;
    static constexpr int cShMemMapFailed = 40167;
    static constexpr int cShMemSizeMismatch = 40168;
    static constexpr int cShMemResizeFailed = 40170;
    static constexpr int cShMemTooManyInstances = 40171;
    static constexpr int cMutexCreateFailed = 40200;
    static constexpr int cMutexInvalidID = 40201;
    static constexpr int cMutexLockFailed = 40202;
    static constexpr int cMutexUnlockFailed = 40203;
    static constexpr int cMutexInitFailed = 40204;
    static constexpr int cThreadNoResources = 40253;
    static constexpr int cThreadInvalidAttributes = 40254;
    static constexpr int cThreadCreateFailed = 40256;

    GException() noexcept;
    explicit GException(int id) noexcept;
    GException(const GException& other) noexcept = default;
    GException& operator=(const GException& other) noexcept = default;
    virtual ~GException();

    virtual GLngString GetLngDescription() const;
    // The context, ": " and the description; the description alone when there is no context.
    virtual GLngString GetLngFullDescription() const;
    virtual int GetExceptionID() const { return mID; }

    // The readable forms of the two above.
    GString GetDescription() const;
    GString GetFullDescription() const;
    bool HasContext() const noexcept { return mContext != nullptr; }

    // Registers the English texts of the foundation's exception ids; calling it again changes nothing.
    static void Initialize();

private:
    // No capture at all: for exceptions that must not take memory.
    struct WithoutContext {};
    GException(int id, WithoutContext) noexcept : mID(id) {}
    friend class GMemoryException;

    int mID;
    // Null when no context was known.
    std::shared_ptr<const GLngString> mContext;
};

// An id and nothing more.
class GSimpleException : public GException {
public:
    explicit GSimpleException(int id) : GException(id) {}
    ~GSimpleException() override;
};

// Out of memory (2451); also a std::bad_alloc so that handlers written for either catch it. It
// never captures a context, so making one takes no memory.
class GMemoryException : public GException, public std::bad_alloc {
public:
    GMemoryException() noexcept : GException(cID, WithoutContext()) {}
    ~GMemoryException() override;
    const char* what() const noexcept override { return std::bad_alloc::what(); }

    static constexpr int cID = 2451;
};

// Called only inside a handler, by every barrier that turns an exception into a message: the
// text of the exception being handled, in UTF-8. A GException gives its description, or with
// byID "exception <id>" (for traces written where the strings may be gone already); a standard
// exception its what(). Empty for any other exception or when no
// text can be made, so the caller says what it says for an unknown failure. Never throws.
std::string DescribeCurrentException(bool byID = false) noexcept;
