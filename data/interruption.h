#pragma once
// What a program removes when it is interrupted (SIGINT, SIGTERM, SIGHUP):
// the files it staged beside their targets, watched here by folder and name
// prefix. The handler removes them, prints one line in Portuguese and ends the
// program with 128 + the signal; it only makes system calls that are safe in a
// signal handler, and runs on the thread that installed it (the others hand the
// signal over to it), so a Hold on that thread keeps it out of a critical step.
// SIGPIPE is ignored, so a closed pipe is an error of the write, not a death.

#include <QByteArray>

#include <csignal>

namespace data::interruption {

// Installs the handlers for the calling thread (the program's main thread).
// `program` is the name that begins the line the handler prints; it must live
// as long as the program.
void install(const char *program);

// While registered, the entries of the folder `dirFd` whose names begin with
// `prefix` are removed on an interruption; a folder among them is removed with
// the files it holds. Returns a handle for unwatch(); -1 when the table is full.
int watch(int dirFd, const QByteArray &prefix);
void unwatch(int handle);

// Delays the signals on this thread while it lives: a step that must not be
// cut in two (files taking their final names) runs inside one.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

private:
    sigset_t m_previous;
};

// Removes the entries of `dirFd` whose names begin with `prefix`, as the
// handler does; for the clean-up of a run that was killed.
void removeEntries(int dirFd, const char *prefix);

} // namespace data::interruption
