// atrio-demo-db: creates the demo database of the embedded engine.

#include "demo_generator.h"

#include "data/db_error.h"
#include "data/interruption.h"
#include "session/installation_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <cstdio>

// Returns 0 after a finished run or --help, 2 when the command line or the configured role
// password is unusable, and 1 when disk space is short or the generator throws a DbError. The
// checks come in that order, so a refused run does not reach generateDemoDatabase().
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Ctrl-C, SIGTERM or SIGHUP remove the staging folder before the program ends.
    data::interruption::install("atrio-demo-db");
    const demo::CommandLine cl = demo::parseCommandLine(app.arguments().mid(1));
    if (cl.result == demo::CommandLine::Help) {
        std::fputs(demo::helpText().toUtf8().constData(), stdout);
        return 0;
    }
    if (cl.result == demo::CommandLine::Error) {
        std::fprintf(stderr, "atrio-demo-db: %s\nUse --help para ver as opções.\n", cl.error.toUtf8().constData());
        return 2;
    }
    demo::DemoOptions options = cl.options;
    // The usage line has no switch for this password, so it is filled in here from the
    // installation settings. An empty one ends the run now; DatabaseWriter::create() would refuse
    // it as well.
    options.rolePassword = session::readInstallationSettings().rolePassword;
    if (options.rolePassword.isEmpty()) {
        std::fprintf(stderr, "atrio-demo-db: a senha da função ATRIO_USER não está configurada; defina ATRIO_ROLE_PASSWORD "
                             "ou o arquivo /etc/atrio/relacaobens.conf\n");
        return 2;
    }
    // The module refuses such a password when it enables the role; a database
    // written with one could never be used.
    if (!session::isPlainRolePassword(options.rolePassword)) {
        std::fprintf(stderr, "atrio-demo-db: a senha da função ATRIO_USER configurada contém caracteres não permitidos "
                             "(use apenas letras, algarismos, _, $ e #)\n");
        return 2;
    }
    // The space told before the run, which takes minutes for a large register;
    // refused at once where it is plainly not there.
    const qint64 need = demo::estimatedDiskBytes(options.empty ? 0 : options.assets);
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    // SI units count in thousands, shown with one decimal and the Brazilian comma: 1500000 bytes
    // print as 1,5 MB.
    const auto size = [&](qint64 bytes) { return brazil.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat).toUtf8(); };
    // The target must not exist yet, so space is measured on the folder that will hold it:
    // /srv/demo is judged by /srv. If that volume cannot be read, the run goes on and only the
    // estimate is printed.
    const QString folder = QFileInfo(options.out).absolutePath();
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.isReady()) {
        if (disk.bytesAvailable() < need) {
            std::fprintf(stderr, "atrio-demo-db: espaço em disco insuficiente em %s: o banco precisa de cerca de %s e há %s livres\n",
                         folder.toUtf8().constData(), size(need).constData(), size(disk.bytesAvailable()).constData());
            return 1;
        }
        std::printf("Espaço em disco necessário: cerca de %s (livres em %s: %s).\n", size(need).constData(),
                    folder.toUtf8().constData(), size(disk.bytesAvailable()).constData());
    } else {
        std::printf("Espaço em disco necessário: cerca de %s.\n", size(need).constData());
    }
    // Output to a pipe is usually block-buffered; without the flush the estimate could stay unseen
    // until the run ends.
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    // Only data::DbError becomes a message and exit code 1; other exceptions are not handled here.
    try {
        const demo::DemoSummary s = demo::generateDemoDatabase(options);
        std::printf("Banco de demonstração criado em %s: %d empresas, %d bens, %d lançamentos de depreciação, "
                    "%d reavaliações, %d baixas, %d agregados (%.1f s).\n"
                    "Usuário DEMO, senha demo.\n",
                    options.out.toUtf8().constData(), s.companies, s.assets, s.ledgerEntries, s.revaluations, s.writeOffs,
                    s.aggregates, double(timer.elapsed()) / 1000.0);
    } catch (const data::DbError &e) {
        std::fprintf(stderr, "atrio-demo-db: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
