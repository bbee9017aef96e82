#include "data/file_error.h"
#include "data/temporary_folder.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryFile>

namespace data {

QString fileErrorText(const QFileDevice &file, bool writing)
{
    // The path tells the commonest causes best; Qt gives some of them as a
    // write error (a folder in place of the file, for one).
    const QFileInfo info(file.fileName());
    const QFileInfo folder(info.absolutePath());
    if (info.isDir()) return QStringLiteral("o caminho indica uma pasta, não um arquivo");
    if (!folder.exists()) return QStringLiteral("a pasta %1 não existe").arg(folder.absoluteFilePath());
    if (!folder.isDir()) return QStringLiteral("%1 não é uma pasta").arg(folder.absoluteFilePath());
    // Told before the error kind: Qt gives both as a write or rename error.
    if (info.fileName().toLocal8Bit().size() > 255) return QStringLiteral("o nome do arquivo é longo demais");
    if (writing && info.exists() && !info.isWritable()) return QStringLiteral("o arquivo existente é somente leitura");
    switch (file.error()) {
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
    case QFileDevice::ResourceError:  // Qt's kind for a full disk
        if (writing) return QStringLiteral("falha na gravação; verifique o espaço livre no disco");
        break;
    case QFileDevice::ReadError:
        return QStringLiteral("falha na leitura do arquivo");
    case QFileDevice::RenameError:
    case QFileDevice::RemoveError:
        return QStringLiteral("não foi possível substituir o arquivo existente");
    default:
        break;
    }
    if (writing) {
        if (!folder.isWritable()) return QStringLiteral("sem permissão para gravar na pasta %1").arg(folder.absoluteFilePath());
    } else {
        if (!info.exists()) return QStringLiteral("o arquivo não existe");
        if (!info.isReadable()) return QStringLiteral("sem permissão para ler o arquivo");
    }
    // A cause the path does not show: the system's own words, for support.
    return QStringLiteral("erro do sistema (%1)").arg(file.errorString());
}

std::unique_ptr<QTemporaryFile> openPrivateTemporaryFile(const QString &pattern, QString *why)
{
    auto file = std::make_unique<QTemporaryFile>(QDir(temporaryFolder()).filePath(pattern));
    if (!file->open()) {
        // the file has no name yet: its folder tells the cause
        QFile probe(file->fileTemplate());
        *why = fileErrorText(probe, true);
        if (*why == probe.errorString()) *why = file->errorString();
        return nullptr;
    }
    // Where the system refuses (a file in use cannot be removed), the file
    // goes when it is closed.
    QFile::remove(file->fileName());
    return file;
}

} // namespace data
