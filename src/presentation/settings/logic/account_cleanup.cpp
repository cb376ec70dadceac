/*
 * Helps wipe one account's local traces. withoutAccountQueues drops the queued entries that
 * queueEntryBelongsTo assigns to the account. The picture helpers collect the state's logo and
 * avatar paths, then delete only those that really lie inside the images folder.
 */
#include "presentation/settings/logic/account_cleanup.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace tessaly::settings {

bool queueEntryBelongsTo(const Json &entry, const std::optional<QString> &email) {
    // Anything without a non-empty string stamp counts as the account's: a non-object, a missing
    // or non-string field, or an empty string.
    if (!entry.is_object()) return true;
    const auto it = entry.find("accountEmail");
    if (it == entry.end() || !it->is_string()) return true;
    const QString owner = QString::fromStdString(it->get<std::string>());
    if (owner.isEmpty()) return true;
    // A stamped entry belongs only when an e-mail is given and matches it exactly.
    return email && owner == *email;
}

AppState withoutAccountQueues(const AppState &state, const std::optional<QString> &email) {
    const auto keepOthers = [&](const QList<Json> &queue) {
        QList<Json> kept;
        for (const Json &entry : queue)
            if (!queueEntryBelongsTo(entry, email)) kept.append(entry);
        return kept;
    };
    return state.copyWith({.pendingSaves = keepOthers(state.pendingSaves),
                           .pendingGamePushes = keepOthers(state.pendingGamePushes)});
}

QStringList accountPicturePaths(const AppState &state) {
    QStringList paths;
    QSet<QString> seen;
    const auto add = [&](const QString &path) {
        // Blank paths are skipped and repeats kept once, in first-seen order, with logos before
        // avatars.
        if (path.trimmed().isEmpty() || seen.contains(path)) return;
        seen.insert(path);
        paths.append(path);
    };
    for (const auto &entry : state.teamLogos) add(entry.value);
    for (const auto &entry : state.playerAvatars) add(entry.value);
    return paths;
}

int removePictureFiles(const QStringList &paths, const QString &imagesFolder,
                       const LocalStore::WriteGate &gate) {
    const QString root = QDir(imagesFolder).canonicalPath();
    // A folder that does not exist resolves to empty, so nothing is deleted.
    if (root.isEmpty()) return 0;
    int removed = 0;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QString real = info.canonicalFilePath();
        if (real.isEmpty() || !QFileInfo(real).isFile()) continue;
        // The trailing slash keeps a sibling such as images2 from passing as inside images.
        if (!real.startsWith(root + QLatin1Char('/'))) continue;
        const QFileInfo file(real);
        LocalStore picture(file.absolutePath(), file.fileName());
        picture.setWriteGate(gate);
        if (picture.removeBlocking()) ++removed;
    }
    return removed;
}

} // namespace tessaly::settings
