// relacao-bens: the asset list report from the command line.
#include "batch_options.h"
#include "batch_run.h"
#include "data/byte_name.h"
#include "data/format_settings.h"
#include "data/interruption.h"
#include "framework/U_Preview7.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>
#include <sys/prctl.h>

namespace {

// "--arquivo FILE": the pages of a report archive in the preview window.
int showArchive(const data::ByteName &archive, QTextStream &err)
{
    if (QGuiApplication::platformName() == u"offscreen") {
        err << QStringLiteral("Não há tela disponível para mostrar o arquivo (DISPLAY ou WAYLAND_DISPLAY).\n");
        return cli::ExitBadInput;
    }
    try {
        TCF_Preview7 preview;
        preview.ExecuteArchive(archive.path());
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()).replace(archive.path(), archive.shown()) << '\n';
        return cli::ExitBadInput;
    }
    return cli::ExitOk;
}

} // namespace

int main(int argc, char **argv)
{
    // Ctrl-C, SIGTERM or SIGHUP remove what the run staged before it ends.
    data::interruption::install("relacao-bens");
    // The passwords pass through this process: no core dump may keep them.
    ::prctl(PR_SET_DUMPABLE, 0);
    cli::keepQtMessagesOffStandardError();
    // PDF output needs fonts and painting, not a screen.
    const bool screen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
                        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!screen) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    data::initFormatSettings();

    QTextStream out(stdout);
    QTextStream err(stderr);
    // argv's bytes, not app.arguments(): a file name need not be valid UTF-8.
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i) args << QByteArray(argv[i]);
    if (args.size() == 2 && args[0] == "--arquivo") {
        const data::ByteName archive(args[1]);
        return showArchive(archive, err);
    }
    const cli::ParseResult parsed = cli::parseBatchOptions(args);
    if (!parsed.options) {
        err << parsed.error << '\n' << QStringLiteral("Use --help para ver as opções.\n");
        return cli::ExitBadInput;
    }
    if (parsed.options->help) {
        out << cli::batchHelpText();
        return cli::ExitOk;
    }
    return cli::runBatch(*parsed.options, err);
}
