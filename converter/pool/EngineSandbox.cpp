#include "EngineSandbox.h"

#include <magick/MagickCore.h>
#include <seccomp.h>

#include <cerrno>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace {

constexpr rlim_t kGiB = 1024ull * 1024 * 1024;
// A 12-megapixel photo needs about 100 MB of pixels at 16 bits per channel;
// the largest picture ImageMagick's own limits let through fits in this.
constexpr rlim_t kAddressSpace = 4 * kGiB;
constexpr rlim_t kLargestOutput = 2 * kGiB;
constexpr MagickSizeType kPixelMemory = 1 * kGiB;
constexpr MagickSizeType kPixelMap = 2 * kGiB;

bool Limit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    return setrlimit(resource, &limit) == 0;
}

bool LimitResources(std::string& problem)
{
    // Under AddressSanitizer the shadow memory alone reserves terabytes of
    // address space, so only the sanitizer-free build can cap it.
#if !defined(__SANITIZE_ADDRESS__)
    if (!Limit(RLIMIT_AS, kAddressSpace)) {
        problem = "unable to limit the address space";
        return false;
    }
#endif
    // A crash is reported to the converter as a failed row; a core file of
    // someone's photo would only fill the disk.
    if (!Limit(RLIMIT_CORE, 0) || !Limit(RLIMIT_FSIZE, kLargestOutput)) {
        problem = "unable to limit core and file sizes";
        return false;
    }
    // ImageMagick only ever lowers a limit below what its policy allows.
    SetMagickResourceLimit(ThreadResource, 1);
    SetMagickResourceLimit(MemoryResource, kPixelMemory);
    SetMagickResourceLimit(MapResource, kPixelMap);
    return true;
}

bool InstallFilter(std::string& problem)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) {
        problem = "unable to create the system-call filter";
        return false;
    }
    const int refused = SCMP_ACT_ERRNO(EPERM);
    // Local sockets remain: the C library may ask its name service over one.
    int result = seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socket), 1, SCMP_A0(SCMP_CMP_NE, AF_UNIX));
    for (int call : {SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(ptrace),
                     SCMP_SYS(io_uring_setup)})
        result = result ? result : seccomp_rule_add(filter, refused, call, 0);
    // A clone that makes a thread passes; one that makes a process does not.
    if (!result)
        result = seccomp_rule_add(filter, refused, SCMP_SYS(clone), 1, SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
    // clone3 passes its flags in memory, which a filter cannot read; refused
    // as missing, the C library falls back to clone for its threads.
    if (!result)
        result = seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    // Loading sets no-new-privileges first (libseccomp's default).
    if (!result)
        result = seccomp_load(filter);
    seccomp_release(filter);
    if (result) {
        problem = "unable to install the system-call filter";
        return false;
    }
    return true;
}

}  // namespace

bool RestrictEngineProcess(std::string& problem)
{
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        problem = "unable to give up new privileges";
        return false;
    }
    return LimitResources(problem) && InstallFilter(problem);
}
