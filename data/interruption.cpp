/*
 * Removes a run's temporary entries when SIGINT, SIGTERM or SIGHUP arrives, then ends the process
 * with status 128 plus the signal number. watch records a folder descriptor and a name prefix in a
 * fixed table; onSignal walks the table and calls removeEntries for each slot in use. The cleanup
 * runs only on the thread that called install, and Hold blocks the signals on the calling thread,
 * so slots are to be changed on that same thread.
 */
#include "data/interruption.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace data::interruption {

namespace {

struct Slot {
    std::atomic<bool> used{false};
    // Borrowed: unwatch does not close it, so the caller keeps it open for as long as the slot is
    // in use.
    int dirFd = -1;
    char prefix[256] = {};
};

constexpr int kSlots = 32;
Slot g_slots[kSlots];
std::atomic<pid_t> g_handlerThread{0};
const char *g_program = "";

// What follows runs inside the signal handler: system calls and plain loops only.

size_t length(const char *s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

bool startsWith(const char *name, const char *prefix)
{
    for (; *prefix; ++name, ++prefix)
        if (*name != *prefix) return false;
    return true;
}

void writeError(const char *s)
{
    for (size_t n = length(s); n > 0;) {
        const ssize_t w = ::write(STDERR_FILENO, s, n);
        // A write may be interrupted or take only part of the text, so the loop goes on from what
        // is left; on another error it gives up.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        s += w;
        n -= size_t(w);
    }
}

// The record layout that the getdents64 system call fills in, so field order and types must stay.
// Names vary in length, hence d_reclen is the step to the next record. readdir is no substitute
// inside a signal handler.
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

// Calls `each` with the name of every entry of `dirFd` but "." and "..".
template <typename F>
void forEachEntry(int dirFd, F each)
{
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // an offset of its own
    if (fd < 0) return;
    alignas(LinuxDirent64) char buffer[8192];
    for (long n; (n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0;) {
        for (long offset = 0; offset < n;) {
            const auto *e = reinterpret_cast<const LinuxDirent64 *>(buffer + offset);
            offset += e->d_reclen;
            const char *name = e->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            each(name);
        }
    }
    ::close(fd);
}

void removeWithFiles(int dirFd, const char *name)
{
    // Tried as a file first; EISDIR or EPERM means it may be a folder. Only files directly inside
    // are then removed, so a folder holding another folder stays.
    if (::unlinkat(dirFd, name, 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
    const int sub = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) return;
    forEachEntry(sub, [sub](const char *file) { ::unlinkat(sub, file, 0); });
    ::close(sub);
    ::unlinkat(dirFd, name, AT_REMOVEDIR);
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "?";
    }
}

void onSignal(int sig)
{
    // The interrupted code may be about to read errno after a failed call, so the forwarding path
    // puts it back.
    const int savedErrno = errno;
    const pid_t handler = g_handlerThread.load();
    if (pid_t(::syscall(SYS_gettid)) != handler) {
        // Another thread (one of Qt's) got it: the handler's thread may be
        // inside a Hold, which this thread would not respect.
        ::syscall(SYS_tgkill, ::getpid(), handler, sig);
        errno = savedErrno;
        return;
    }
    for (Slot &s : g_slots)
        if (s.used.load(std::memory_order_acquire)) removeEntries(s.dirFd, s.prefix);
    writeError(g_program);
    writeError(": execução interrompida (");
    writeError(signalName(sig));
    writeError("); os arquivos provisórios desta execução foram removidos.\n");
    ::_exit(128 + sig);
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

void install(const char *program)
{
    // The pointer is kept, not the text, so the string must live until the process ends.
    g_program = program;
    // Stored before any handler is set, because onSignal compares against it and forwards to it.
    g_handlerThread.store(pid_t(::syscall(SYS_gettid)));
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // All three are blocked while the handler runs, so a second Ctrl+C cannot restart the cleanup
    // halfway.
    for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
    for (int sig : kSignals) {
        struct sigaction previous {};
        // A signal ignored from the start (nohup, a background job) stays ignored.
        if (::sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
    ::signal(SIGPIPE, SIG_IGN);
}

int watch(int dirFd, const QByteArray &prefix)
{
    // An empty prefix would match every name in the folder. The longest allowed is 255 bytes,
    // leaving room for the closing zero.
    if (prefix.isEmpty() || prefix.size() >= qsizetype(sizeof(Slot::prefix))) return -1;
    Hold hold;
    for (int i = 0; i < kSlots; ++i) {
        Slot &s = g_slots[i];
        if (s.used.load()) continue;
        s.dirFd = dirFd;
        std::copy(prefix.begin(), prefix.end(), s.prefix);
        s.prefix[prefix.size()] = 0;
        // Set last: the handler's acquire load that sees true also sees the folder and prefix
        // written above.
        s.used.store(true, std::memory_order_release);
        return i;
    }
    // All slots are taken and nothing is watched; unwatch accepts this -1 and does nothing.
    return -1;
}

void unwatch(int handle)
{
    if (handle < 0 || handle >= kSlots) return;
    Hold hold;
    g_slots[handle].used.store(false, std::memory_order_release);
}

// A signal that arrives during a Hold stays pending until the old mask returns. Holds may nest,
// since each restores the mask it found.
Hold::Hold()
{
    sigset_t block;
    sigemptyset(&block);
    for (int sig : kSignals) sigaddset(&block, sig);
    ::pthread_sigmask(SIG_BLOCK, &block, &m_previous);
}

Hold::~Hold()
{
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

void removeEntries(int dirFd, const char *prefix)
{
    // Entries removed while a folder is read may hide others: read it again
    // until nothing is left to remove.
    for (int pass = 0; pass < 8; ++pass) {
        // Set for each match, even one that could not be deleted; the limit on passes keeps such
        // an entry from looping forever.
        bool removed = false;
        forEachEntry(dirFd, [&](const char *name) {
            if (!startsWith(name, prefix)) return;
            removeWithFiles(dirFd, name);
            removed = true;
        });
        if (!removed) return;
    }
}

} // namespace data::interruption
