#pragma once
// The command line of atrio-host: its options, read strictly (a value that is
// not exactly what the option takes is refused with a message in Portuguese).

#include <QByteArray>
#include <QString>

#include <optional>

namespace host {

extern const char kHelp[];

// File names are kept as the bytes typed: a name need not be valid UTF-8.
struct Options {
    QByteArray connectionFile;
    QString server, user, company;
    QByteArray passwordFile;
    bool connectionFromOptions = false;
    std::optional<double> setEmpresa;
    bool modeless = false;
    bool connectionOnly = false;
    bool installationCheck = false;
    int closeAfterMs = -1;
    QByteArray library;
    QByteArray archive;
    bool help = false;
};

struct UsageError {
    QString message;
};

// Reads argv (without taking the password, which comes from a file or the
// environment); throws UsageError for a command line it cannot take.
Options parseOptions(int argc, char **argv);

} // namespace host
