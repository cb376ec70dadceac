/*
 * Downloads an offered update package, checks it, and hands it to a detached installer script
 * before the process ends. downloadAndInstall runs the steps in order and stops at the first
 * failure with a message for the user. The checks are the package address, the offered size,
 * whether the installation can be replaced, and the transfer itself. The package is then checked
 * against the offered SHA-256 digest, unpacked on a worker thread and located inside the unpacked
 * tree. Last, the script is written and started, beforeExit runs and the process exits. In
 * download, the signal handlers of the reply share one DownloadProgress and one hash in the
 * coroutine frame, and halt is the single way they end the transfer early.
 */
#include "core/update/update_service.h"

#include "core/net/errors.h"
#include "core/net/http.h"
#include "core/net/server_config.h"
#include "core/platform/process_launcher.h"
#include "core/update/package_extractor.h"
#include "core/update/update_installer.h"
#include "core/utils/delete_later.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <memory>
#include <variant>

namespace tessaly {

namespace {

// Messages returned to the caller; the "Erro: " prefix several of them carry is one that
// friendlyError strips.
const QString kInvalidUrl = QStringLiteral("URL de download inválida.");
const QString kDownloadFailed = QStringLiteral("Falha ao baixar.");
const QString kVerificationFailed =
    QStringLiteral("A atualização baixada não passou na verificação de segurança e foi descartada. "
                   "Tente de novo.");
const QString kInstallFailed = QStringLiteral("Não foi possível instalar a atualização: ");

// Milliseconds as seconds with an "s" suffix: 60000 gives "60s" and 1500 gives "1.5s".
QString seconds(std::chrono::milliseconds limit) {
    return QString::number(double(limit.count()) / 1000.0) + u's';
}

QString incomplete(qint64 received, qint64 expected) {
    return QStringLiteral("Download incompleto (%1 de %2 bytes). Tente de novo.")
        .arg(received)
        .arg(expected);
}

QString readOnlyInstallation(const QString &installDir) {
    return kInstallFailed + QStringLiteral("a pasta do Tessaly (") +
           QDir::toNativeSeparators(installDir) +
           QStringLiteral(") não permite gravação. Peça a quem administra este computador para "
                          "atualizar ou baixe a versão nova pelo site.");
}

// The limit is shown in whole MiB, rounded down; the default of 512 << 20 bytes reads 512.
QString tooLarge(qint64 limit) {
    return QStringLiteral("Erro: A atualização passa do tamanho máximo de %1 MB e foi recusada.")
        .arg(limit / (1024 * 1024));
}

// None means nothing has cut the download short; every other value is set only through halt.
enum class DownloadStop { None, NoAnswer, Stalled, BadRedirect, TooLong, TooLarge, FileFailed };

// What the reply's signals have seen of the download so far.
struct DownloadProgress {
    // Only the first reason is kept, because halt ignores calls once this is set.
    DownloadStop stop = DownloadStop::None;
    // Set by the first non-redirect status, which lets the watchdog tell NoAnswer from Stalled.
    bool answered = false;
    int status = 0;
    // Content-Length, or 0 when the header is missing, invalid or negative.
    qint64 announced = 0;
    // Counts only bytes that were both written to the file and hashed.
    qint64 received = 0;
    QString fileError;
};

QNetworkRequest packageRequest(const QUrl &url, const UpdateLimits &limits) {
    QNetworkRequest request(url);
    // Qt follows a redirect only after redirectAllowed is emitted, which the redirected handler in
    // download does just for allowed addresses.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // Always fetched from the network, never from a cached copy.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // The counted bytes must be the package's bytes, not a compressed transfer of them.
    request.setRawHeader("Accept-Encoding", "identity");
    // Our own watchdog gives the time limits; Qt's would end the download sooner with a less
    // telling failure.
    request.setTransferTimeout(int(2 * std::max(limits.answerHead, limits.silence).count()));
    return request;
}

// Whether the bytes received so far already pass what the answer, the offer or the limit allow.
std::optional<DownloadStop> sizeStop(const DownloadProgress &seen, qint64 expectedSize,
                                     qint64 maxPackageBytes) {
    // Passing the announced or the offered length is checked before the size limit. With 1000
    // bytes announced and 1200 received, the result is TooLong even when the limit is far higher.
    if ((seen.announced > 0 && seen.received > seen.announced) ||
        (expectedSize > 0 && seen.received > expectedSize))
        return DownloadStop::TooLong;
    if (seen.received > maxPackageBytes) return DownloadStop::TooLarge;
    return std::nullopt;
}

// The message for a download the watchdog or a check of ours ended.
QString stopMessage(const DownloadProgress &seen, qint64 expectedSize, const UpdateLimits &limits) {
    switch (seen.stop) {
    case DownloadStop::NoAnswer:
        return QStringLiteral("Erro: Servidor não respondeu ao download em ") +
               seconds(limits.answerHead);
    case DownloadStop::Stalled:
        return QStringLiteral("Erro: Download travado (sem dados por ") + seconds(limits.silence) +
               u')';
    case DownloadStop::BadRedirect:
        return QStringLiteral("Erro: O download foi redirecionado para um endereço sem https.");
    case DownloadStop::FileFailed:
        return QStringLiteral("Erro: ") + seen.fileError;
    case DownloadStop::TooLong:
        // The expected count is the announced length when the answer gave one, otherwise the
        // offered size.
        return incomplete(seen.received, seen.announced > 0 ? seen.announced : expectedSize);
    case DownloadStop::TooLarge:
        return tooLarge(limits.maxPackageBytes);
    case DownloadStop::None:
        break;
    }
    return {};
}

// Why the finished download cannot be used, if it cannot; flushes the file when it can.
std::optional<QString> downloadFailure(const DownloadProgress &seen, const QNetworkReply &reply,
                                       QFile &file, qint64 expectedSize,
                                       const UpdateLimits &limits) {
    // A halt aborts the reply, so the reason recorded by halt is reported rather than the reply's
    // own cancellation error.
    if (seen.stop != DownloadStop::None) return stopMessage(seen, expectedSize, limits);
    // No status ever arrived, so the network error is all there is to tell.
    if (!seen.answered) return QStringLiteral("Erro: ") + reply.errorString();
    if (!isSuccess(seen.status)) return QStringLiteral("Falha ao baixar (%1).").arg(seen.status);
    // A body cut short ends as a connection failure; it is reported by what arrived.
    if (seen.announced > 0 && seen.received != seen.announced)
        return incomplete(seen.received, seen.announced);
    // Checked only after the length, so a body cut short is reported by its byte counts rather
    // than as a connection error.
    if (reply.error() != QNetworkReply::NoError)
        return QStringLiteral("Erro: ") + reply.errorString();
    // Offered size 0 means none was offered and skips this check.
    if (expectedSize > 0 && seen.received != expectedSize)
        return incomplete(seen.received, expectedSize);
    // The file is flushed only when everything else passed, so later steps reading the same open
    // file see every written byte.
    if (!file.flush()) return QStringLiteral("Erro: ") + file.errorString();
    return std::nullopt;
}

// Writes the script that swaps the unpacked files into the installation once this process
// has ended, and gives the command that starts it, or why it could not be written.
std::variant<DetachedCommand, QString> writeInstaller(const QTemporaryDir &work,
                                                      const update::InstallLayout &layout,
                                                      const QString &payload,
                                                      [[maybe_unused]] qint64 processId) {
#if defined(Q_OS_WIN)
    // The cmd command takes no script path or pid: it runs from the work folder and finds the
    // script by its fixed name.
    const QString scriptText = update::windowsInstallerScript();
    const QString scriptPath = work.filePath(QString::fromLatin1(update::kWindowsScriptName));
    QString systemRoot = qEnvironmentVariable("SystemRoot");
    // A SystemRoot that is empty or relative is replaced by the usual Windows folder.
    if (systemRoot.isEmpty() || QDir::isRelativePath(systemRoot))
        systemRoot = QStringLiteral("C:\\Windows");
    DetachedCommand command =
        update::windowsInstallerCommand(layout, payload, work.path(), systemRoot);
#else
    const QString scriptText = update::unixInstallerScript();
    const QString scriptPath = work.filePath(QString::fromLatin1(update::kUnixScriptName));
    DetachedCommand command =
        update::unixInstallerCommand(layout, scriptPath, payload, work.path(), processId);
#endif
    QFile script(scriptPath);
    // NewOnly fails when anything already exists at the path, so a file placed there beforehand is
    // never reused.
    if (!script.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return kInstallFailed + script.errorString();
    const QByteArray scriptBytes = scriptText.toUtf8();
    // A short write or a failed flush leaves a script that must not run.
    if (script.write(scriptBytes) != scriptBytes.size() || !script.flush())
        return kInstallFailed + script.errorString();
    script.close();
    // Only the owner may read, write or run the script.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return command;
}

} // namespace

namespace update {

// Any https host is accepted, and plain http only for a local host. An invalid address or one
// without a host is refused. The scheme is compared without regard to case.
bool isAllowedPackageUrl(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https") return true;
    return scheme == u"http" && detail::isLocalHost(url.host());
}

std::optional<QUrl> packageUrlFor(const UpdateInfo &info) {
    // StrictMode rejects addresses with characters that tolerant parsing would silently repair.
    QUrl url(info.url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    // The upgrade to https happens before the check, so a remote http address passes as https.
    // Other schemes, such as ftp, still fail the check below.
    if (url.scheme().compare(u"http", Qt::CaseInsensitive) == 0 && !detail::isLocalHost(url.host()))
        url.setScheme(QStringLiteral("https"));
    if (!isAllowedPackageUrl(url)) return std::nullopt;
    if (!url.hasQuery()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("v"), info.version);
        url.setQuery(query);
    }
    return url;
}

} // namespace update

// The network manager and the launcher are kept as plain pointers and are never deleted here, so
// both must outlive the service.
UpdateService::UpdateService(QNetworkAccessManager *network, ProcessLauncher *launcher,
                             Options options)
    : m_network(network), m_launcher(launcher), m_options(std::move(options)) {}

// Default options: 60 s for the answer and for silence, a 512 MiB cap, the system temporary folder
// and no beforeExit.
UpdateService::UpdateService(QNetworkAccessManager *network, ProcessLauncher *launcher)
    : UpdateService(network, launcher, Options{}) {}

QCoro::Task<UpdateService::Download>
UpdateService::download(QUrl url, QFile *file, qint64 expectedSize, ProgressCallback onProgress) {
    // DeleteLater lets the frame end while the reply may still be inside one of its own signals.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        m_network->get(packageRequest(url, m_options.limits)));
    QNetworkReply *const r = reply.get();

    DownloadProgress seen;
    // The hash is fed only the bytes written to the file, so the digest describes exactly what
    // will be unpacked.
    QCryptographicHash hash(QCryptographicHash::Sha256);

    // Ends the exchange from outside the signal that asked for it.
    const auto halt = [r, &seen](DownloadStop why) {
        // Later reasons are ignored, and abort is queued only once.
        if (seen.stop != DownloadStop::None) return;
        seen.stop = why;
        QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
    };

    // A single-shot timer restarted at each sign of life: answerHead until the status arrives,
    // then silence after the headers and after every chunk.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // A coarse timer may fire up to 5 % early.
    watchdog.setTimerType(Qt::PreciseTimer);
    // Tied to the reply as context, so the connection goes away with the reply.
    QObject::connect(&watchdog, &QTimer::timeout, r,
                     [&] { halt(seen.answered ? DownloadStop::Stalled : DownloadStop::NoAnswer); });
    watchdog.start(m_options.limits.answerHead);

    QObject::connect(r, &QNetworkReply::redirected, r, [&, r](const QUrl &target) {
        // An address that fails the check stops the download instead of being followed.
        if (update::isAllowedPackageUrl(target))
            emit r->redirectAllowed();
        else
            halt(DownloadStop::BadRedirect);
    });
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&, r] {
        const QVariant code = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A missing status or a 3xx redirect answer is not the final answer, so answerHead keeps
        // running.
        if (!code.isValid() || (code.toInt() >= 300 && code.toInt() <= 399)) return;
        seen.answered = true;
        seen.status = code.toInt();
        seen.announced =
            std::max<qint64>(0, r->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        // An oversized announced length stops the transfer before any body byte is written.
        if (isSuccess(seen.status) && seen.announced > m_options.limits.maxPackageBytes) {
            halt(DownloadStop::TooLarge);
            return;
        }
        watchdog.start(m_options.limits.silence);
    });
    const auto consume = [&, r] {
        // The chunk is read even when it is ignored, so an error body or data after a halt does
        // not pile up in the reply.
        const QByteArray chunk = r->readAll();
        // Only the body of a successful answer goes into the package file.
        if (seen.stop != DownloadStop::None || !seen.answered || !isSuccess(seen.status)) return;
        if (chunk.isEmpty()) return;
        watchdog.start(m_options.limits.silence);
        // A short write ends the download with the file's own error text.
        if (file->write(chunk) != chunk.size()) {
            seen.fileError = file->errorString();
            halt(DownloadStop::FileFailed);
            return;
        }
        hash.addData(chunk);
        seen.received += chunk.size();
        // Checked after counting, so the chunk that crosses a bound is the last one accepted.
        if (const std::optional<DownloadStop> why =
                sizeStop(seen, expectedSize, m_options.limits.maxPackageBytes)) {
            halt(*why);
            return;
        }
        // With 256 of 1024 announced bytes received, the callback gets 0.25; the clamp keeps the
        // value between 0 and 1.
        if (seen.announced > 0 && onProgress)
            onProgress(std::clamp(double(seen.received) / double(seen.announced), 0.0, 1.0));
    };
    QObject::connect(r, &QIODevice::readyRead, r, consume);

    // Resumes once the reply has finished, whether normally, by error or by abort.
    co_await r;
    // Stopped so it cannot fire a halt after the reply is done.
    watchdog.stop();
    // Picks up bytes that arrived with the end of the reply but were not read by a readyRead
    // handler.
    if (seen.stop == DownloadStop::None && r->bytesAvailable() > 0) consume();

    Download result;
    result.failure = downloadFailure(seen, *r, *file, expectedSize, m_options.limits);
    // A digest is given only for a download that passed every check.
    if (!result.failure) result.digest = hash.result();
    co_return result;
}

QCoro::Task<std::optional<QString>> UpdateService::downloadAndInstall(UpdateInfo info,
                                                                      ProgressCallback onProgress) {
    const std::optional<QUrl> url = update::packageUrlFor(info);
    if (!url) co_return kInvalidUrl;
    // An offered size over the limit is refused before any request; size 0, meaning none was
    // offered, is left to the checks during the download.
    if (info.size > m_options.limits.maxPackageBytes)
        co_return tooLarge(m_options.limits.maxPackageBytes);

    // Refused before the download: the files could never be put in place.
    const std::optional<update::InstallLayout> layout =
        update::installLayoutFor(m_launcher->executablePath());
    // No layout means the executable sits in a root folder; the message then names that folder.
    if (!layout)
        co_return readOnlyInstallation(QFileInfo(m_launcher->executablePath()).absolutePath());
    if (!update::canReplaceInstallation(*layout))
        co_return readOnlyInstallation(layout->installDir);

    // A folder only this user can enter, under a name nobody can guess: nothing can be put
    // in or swapped between the check of the package and its installation.
    const QString tempRoot = m_options.tempRoot.isEmpty() ? QDir::tempPath() : m_options.tempRoot;
    // The trailing XXXXXX is replaced with random characters, and the folder is removed when work
    // goes out of scope.
    QTemporaryDir work(tempRoot + QStringLiteral("/tessaly-update-XXXXXX"));
    if (!work.isValid()) co_return QStringLiteral("Erro: ") + work.errorString();

    QFile package(work.filePath(QStringLiteral("app-update.zip")));
    // NewOnly refuses a file that is already there.
    if (!package.open(QIODevice::ReadWrite | QIODevice::NewOnly))
        co_return QStringLiteral("Erro: ") + package.errorString();
    package.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QCoro::Task<Download> downloading = download(*url, &package, info.size, onProgress);
    const Download got = co_await downloading;
    // An empty failure text falls back to the generic download message.
    if (got.failure) co_return got.failure->isEmpty() ? kDownloadFailed : *got.failure;

    // The digest is of the bytes as they were written to this still-open file, and the
    // package is unpacked from the same open file.
    if (info.sha256.isEmpty() ||
        QString::fromLatin1(got.digest.toHex())
                .compare(info.sha256.trimmed(), Qt::CaseInsensitive) != 0) {
        package.close();
        package.remove();
        co_return kVerificationFailed;
    }

    const QString extracted = work.filePath(QStringLiteral("app-update-extracted"));
    // mkdir fails if the folder already exists, so the extraction always starts empty.
    if (!QDir().mkdir(extracted))
        co_return kInstallFailed + QStringLiteral("não foi possível criar a pasta de trabalho");
    // Writing left the position at the end, so the extractor must start from the first byte.
    if (!package.seek(0)) co_return kInstallFailed + package.errorString();
    // The worker uses this same open file through the pointer; the coroutine does not touch the
    // file until the worker is done.
    QFile *const packageFile = &package;
    const auto unpack = [packageFile, extracted] {
        return update::extractPackage(packageFile, extracted);
    };
    // Taken before the await so the check after it can see whether the service went away
    // meanwhile.
    const QPointer<const QObject> alive = m_lifetime.watch();
    QFuture<std::optional<QString>> unpacking = QtConcurrent::run(unpack);
    const std::optional<QString> unpackFailure = co_await unpacking;
    package.close();
    package.remove();
    // The application may have ended while the worker unpacked: nothing is installed, and the
    // work folder goes with this frame.
    if (!alive) throw CancelledException();
    if (unpackFailure) co_return kInstallFailed + *unpackFailure;

    const std::optional<QString> payload = update::payloadDirFor(extracted, layout->executableName);
    if (!payload)
        co_return kInstallFailed + QStringLiteral("o pacote não contém ") + layout->executableName +
            u'.';
    // The execute bits are set for owner, user, group and others so the new executable can be
    // started after the swap.
    QFile newExecutable(*payload + u'/' + layout->executableName);
    newExecutable.setPermissions(newExecutable.permissions() | QFileDevice::ExeOwner |
                                 QFileDevice::ExeUser | QFileDevice::ExeGroup |
                                 QFileDevice::ExeOther);

    const std::variant<DetachedCommand, QString> installer =
        writeInstaller(work, *layout, *payload, m_launcher->processId());
    if (const QString *failure = std::get_if<QString>(&installer)) co_return *failure;
    const DetachedCommand &command = std::get<DetachedCommand>(installer);

    // From here the script owns the work folder and removes it when it is done.
    work.setAutoRemove(false);
    if (const std::optional<QString> failure = m_launcher->startDetached(command)) {
        // The script never ran, so work takes the folder back and removes it.
        work.setAutoRemove(true);
        co_return kInstallFailed + *failure;
    }
    if (m_options.beforeExit) {
        // The installer is already running, so a failure of beforeExit is only logged and the exit
        // goes ahead.
        try {
            m_options.beforeExit();
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("ERRO ao salvar antes de atualizar: ") +
                                        QString::fromUtf8(e.what());
        }
    }
    // Ends with code 0, and no message is returned, because the installer is now on its way.
    m_launcher->exitProcess(0);
    co_return std::nullopt;
}

} // namespace tessaly
