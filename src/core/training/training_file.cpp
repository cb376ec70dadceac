#include "core/training/training_file.h"

#include "core/training/training_entries.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>
#include <QStringList>

#include <unordered_set>
#include <utility>

namespace tessaly {
namespace {

// The training file's text as the steps can work on it: an object whose sessions, if it has
// any, are a list. Nothing for an empty, damaged or other text.
std::optional<Json> readableTrainingText(const QByteArray &bytes) {
    if (bytes.trimmed().isEmpty()) return std::nullopt;
    Json parsed = parseJsonOrDiscarded(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (parsed.is_object() && (!parsed.contains("sessions") || parsed["sessions"].is_array()))
        return parsed;
    return std::nullopt;
}

// A second or later copy of an entry in one file is named by its number before the entry's own
// key ("#2|id:5"); an entry's own key never starts with '#'.
bool isFurtherCopy(const std::string &key) { return !key.empty() && key.front() == '#'; }

std::string entryKeyOf(const std::string &key) {
    return isFurtherCopy(key) ? key.substr(key.find('|') + 1) : key;
}

// Named by its whole text: an entry that cannot be read, or has no id.
bool isNamedByText(const std::string &key) { return entryKeyOf(key).rfind("entry:", 0) == 0; }

// A session the server took (`mine`) that a file holds waiting (`there`) with the values sent:
// the next start sends it again, and the server takes it as a replacement of itself.
bool sentAgainFrom(const Json &there, const Json &mine) {
    return !trainingentry::holdsUnsentWork(mine) && trainingentry::isPending(there) &&
           !trainingentry::refusalOf(there) && !trainingentry::unreadableReason(there) &&
           trainingentry::sessionOf(there) == trainingentry::sessionOf(mine) &&
           there.value("measures", Json()) == mine.value("measures", Json());
}

// A sending pass's marks (started, the account it sends under) that the file holds or lacks
// lose nothing: the session waits there with what it holds, and the next pass sends it.
bool sameWorkApartFromMarks(Json there, Json mine) {
    for (Json *entry : {&there, &mine}) {
        if (!entry->is_object()) return false;
        entry->erase("sendStarted");
        entry->erase("sendingAccount");
    }
    return there == mine;
}

} // namespace

void TrainingFile::View::reindex() {
    index.clear();
    index.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (!keys[i].empty()) index.emplace(keys[i], i);
}

Json *TrainingFile::View::list() {
    const auto it = file.find("sessions");
    return it != file.end() && it->is_array() ? &*it : nullptr;
}

const Json *TrainingFile::View::list() const {
    const auto it = file.find("sessions");
    return it != file.end() && it->is_array() ? &*it : nullptr;
}

const Json *TrainingFile::View::entry(const std::string &key) const {
    const auto it = index.find(key);
    return it == index.end() ? nullptr : &(*list())[it->second];
}

int TrainingFile::View::nonObjects() const {
    int count = 0;
    for (const std::string &key : keys)
        if (key.empty()) ++count;
    return count;
}

TrainingFile::Found &TrainingFile::Found::operator+=(const Found &other) {
    missing += other.missing;
    setBack += other.setBack;
    repeated += other.repeated;
    dropped += other.dropped;
    unsent += other.unsent;
    sentAgain += other.sentAgain;
    return *this;
}

TrainingFile::TrainingFile(QString folder, QString fileName)
    : m_store(std::move(folder), std::move(fileName)) {}

void TrainingFile::logUnwritten(const LocalStoreError &error) {
    qDebug().noquote() << "ERRO ao salvar o arquivo de treinos:" << error.what();
}

bool TrainingFile::knowsAnything() const { return m_known || !m_view.keys.empty(); }

std::vector<std::string> TrainingFile::keysOf(const Json &list, const View &hint,
                                              std::vector<bool> *same) {
    std::vector<std::string> keys;
    keys.reserve(list.size());
    std::unordered_map<std::string, int> copies;
    for (const Json &entry : list) {
        if (!entry.is_object()) {
            keys.emplace_back();
            if (same != nullptr) same->push_back(false);
            continue;
        }
        // Most entries are the run's own, unchanged: equal to the one of their id, they are named
        // without reading their session and measures.
        std::string own;
        bool equal = false;
        if (const auto id = trainingentry::sessionIdOf(entry)) {
            std::string byId = "id:" + std::to_string(*id);
            if (const Json *known = hint.entry(byId); known != nullptr && *known == entry) {
                own = std::move(byId);
                equal = true;
            }
        }
        if (own.empty()) own = trainingentry::keyOf(entry);
        const int copy = ++copies[own];
        std::string key = copy == 1 ? std::move(own) : "#" + std::to_string(copy) + "|" + own;
        if (same != nullptr) {
            if (copy > 1 || !equal) {
                const Json *known = hint.entry(key);
                equal = known != nullptr && *known == entry;
            }
            same->push_back(equal);
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

std::pair<TrainingFile::View, TrainingFile::Found> TrainingFile::merged(Json found) const {
    Found setRight;
    View out;
    const auto list = found.find("sessions");
    const bool hadList = list != found.end() && list->is_array();
    Json entries = Json::array();
    std::unordered_set<std::string> placed;
    std::unordered_set<std::string> repeated;
    if (hadList) {
        std::vector<std::string> keys = keysOf(*list, m_view);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            std::string &key = keys[i];
            Json &entry = (*list)[i];
            if (key.empty()) {
                entries.push_back(std::move(entry));
                out.keys.emplace_back();
                continue;
            }
            if (m_dropped.count(key) > 0 ||
                (isFurtherCopy(key) && m_dropped.count(entryKeyOf(key)) > 0 &&
                 m_view.index.count(entryKeyOf(key)) == 0)) {
                ++setRight.dropped;
                continue;
            }
            if (const Json *mine = m_view.entry(key)) {
                placed.insert(key);
                if (*mine != entry) {
                    ++setRight.setBack;
                    if (trainingentry::holdsUnsentWork(*mine) &&
                        !sameWorkApartFromMarks(entry, *mine))
                        ++setRight.unsent;
                    else if (sentAgainFrom(entry, *mine))
                        ++setRight.sentAgain;
                }
                entries.push_back(*mine);
                out.keys.push_back(std::move(key));
                continue;
            }
            // A further copy of a session the run knows would have it counted and sent twice,
            // with values the run does not hold, or as the run has it: a copy too many.
            if (isFurtherCopy(key)) {
                if (const Json *mine = m_view.entry(entryKeyOf(key))) {
                    if (*mine == entry)
                        repeated.insert(entryKeyOf(key));
                    else
                        ++setRight.setBack;
                    continue;
                }
            }
            entries.push_back(std::move(entry));
            out.keys.push_back(std::move(key));
        }
    }
    // What the file lacks goes back in the order the run has it.
    if (const Json *mine = m_view.list()) {
        for (std::size_t i = 0; i < m_view.keys.size(); ++i) {
            const std::string &key = m_view.keys[i];
            if (key.empty() || placed.count(key) > 0) continue;
            const Json &entry = (*mine)[i];
            entries.push_back(entry);
            out.keys.push_back(key);
            ++setRight.missing;
            if (trainingentry::holdsUnsentWork(entry)) ++setRight.unsent;
        }
    }
    setRight.repeated = int(repeated.size());
    if (hadList || !entries.empty()) found["sessions"] = std::move(entries);
    out.file = std::move(found);
    out.reindex();
    return {std::move(out), setRight};
}

TrainingFile::Edited TrainingFile::edited(Json file) const {
    Edited out;
    std::vector<bool> same;
    if (const auto list = file.find("sessions"); list != file.end() && list->is_array())
        out.view.keys = keysOf(*list, m_view, &same);
    out.view.file = std::move(file);
    out.view.reindex();
    for (std::size_t i = 0; i < out.view.keys.size(); ++i)
        if (!out.view.keys[i].empty() && !same[i]) out.changed.push_back(out.view.keys[i]);
    for (const std::string &key : m_view.keys)
        if (!key.empty() && out.view.index.count(key) == 0) out.removed.push_back(key);
    return out;
}

bool TrainingFile::holdsUnmarkedDamage(const View &view) {
    const Json *list = view.list();
    if (list == nullptr) return false;
    for (std::size_t i = 0; i < view.keys.size(); ++i) {
        const Json &entry = (*list)[i];
        if (isNamedByText(view.keys[i]) && !entry.contains("unreadable") &&
            trainingentry::unreadableReason(entry))
            return true;
    }
    return false;
}

void TrainingFile::markUnreadable() {
    Json *list = m_view.list();
    if (list == nullptr) return;
    for (std::size_t i = 0; i < m_view.keys.size(); ++i) {
        Json &entry = (*list)[i];
        if (!isNamedByText(m_view.keys[i]) || entry.contains("unreadable")) continue;
        // The mark is left out of the entry's name: the key stays.
        if (const auto why = trainingentry::unreadableReason(entry)) {
            QMutexLocker locker(&m_mutex);
            entry["unreadable"] = toStd(*why);
        }
    }
}

TrainingFile::Look TrainingFile::lookBlocking() {
    Look look;
    const std::optional<FileIdentity> identity = m_store.identityOnDisk();
    {
        QMutexLocker locker(&m_mutex);
        if (identity && m_disk && m_disk->identity == *identity) {
            // The file a closed folder hid is in sight again, as the run left it.
            m_unreadable = false;
            return look;
        }
    }
    std::optional<QByteArray> bytes;
    try {
        bytes = m_store.readBlocking();
    } catch (const LocalStoreUnreadableError &e) {
        if (!m_unreadable.exchange(true))
            qWarning().noquote() << "ERRO ao ler o arquivo de treinos, nada será gravado por cima:"
                                 << e.what();
        look.unreadable = true;
        look.fromMemory = true;
        // A folder that cannot be opened hides the file without saying it changed.
        if (!m_store.closedFolder()) {
            QMutexLocker locker(&m_mutex);
            m_disk.reset();
        }
        return look;
    }
    m_unreadable = false;
    // A file removed under the application took what this run knows with it: an empty object
    // here would have the next write drop it, so the steps go on from memory. What was read then
    // came from a temporary sibling, if anything: memory is newer.
    const bool missing = m_store.isMissing();
    if (missing && knowsAnything()) {
        look.fromMemory = true;
        QMutexLocker locker(&m_mutex);
        m_disk.reset();
        return look;
    }
    Json found = Json::object();
    bool usable = false;
    if (!bytes) {
        // Unreadable bytes (not UTF-8) would be lost to the next write: keep a copy, and write
        // nothing over them while it cannot be kept.
        if (!missing && !m_store.keepUnreadableText(m_store.filePath()).isEmpty())
            look.uncopied = true;
    } else if (!bytes->trimmed().isEmpty()) {
        if (std::optional<Json> parsed = readableTrainingText(*bytes)) {
            found = std::move(*parsed);
            usable = true;
        } else if (m_store.backupCorruptBlocking(*bytes).isEmpty()) {
            // Every step looks again and tries again; the same text is kept once.
            look.uncopied = true;
        }
    }
    // Only this thread changes the run's version: it is read without the lock.
    auto [view, setRight] = merged(std::move(found));
    look.found = setRight;
    QMutexLocker locker(&m_mutex);
    m_view = std::move(view);
    if (usable) {
        m_known = true;
        m_viewText = *bytes;
    }
    // A file that needed setting right is read again at every look until a write lands.
    if (usable && identity && !missing && !setRight.changed())
        m_disk = DiskState{*identity};
    else
        m_disk.reset();
    ++m_version;
    return look;
}

void TrainingFile::noteChangedInMemory() {
    ++m_version;
    if (m_disk) m_disk->everything = false;
}

void TrainingFile::stepBlocking(const Edit &edit, Unwritten unwritten, Pending pending) {
    const Look look = lookBlocking();
    Json file = m_view.file;
    bool write = false;
    edit(file, write);
    if (!write && pending == Pending::write) {
        QMutexLocker locker(&m_mutex);
        write = !m_disk || !m_disk->everything;
    }
    if (!write) {
        // A step that only reads writes nothing but what the run's version set right in a file
        // found at the path. A failure here is not the step's: the next step, or the quit,
        // tries again.
        if (!look.found.changed() || look.fromMemory) return;
        try {
            writeViewBlocking(look, holdsUnmarkedDamage(m_view));
        } catch (const LocalStoreError &e) {
            logUnwritten(e);
        }
        return;
    }
    Edited next = edited(std::move(file));
    // Entries that cannot be read are marked, and entries that are no object may be left out:
    // the text they came in is kept first.
    const bool alters =
        holdsUnmarkedDamage(next.view) || next.view.nonObjects() < m_view.nonObjects();
    Replaced replaced;
    {
        QMutexLocker locker(&m_mutex);
        replaced = commitLocked(std::move(next));
    }
    try {
        writeViewBlocking(look, alters);
    } catch (...) {
        if (unwritten == Unwritten::forgotten) {
            QMutexLocker locker(&m_mutex);
            restoreLocked(std::move(replaced));
        }
        throw;
    }
}

TrainingFile::Replaced TrainingFile::commitLocked(Edited next) {
    Replaced replaced;
    replaced.disk = m_disk;
    replaced.view = std::exchange(m_view, std::move(next.view));
    for (const std::string &key : next.removed)
        if (m_dropped.insert(key).second) replaced.dropped.push_back(key);
    for (const std::string &key : next.changed)
        if (m_dropped.erase(key) > 0) replaced.takenBack.push_back(key);
    noteChangedInMemory();
    return replaced;
}

void TrainingFile::restoreLocked(Replaced replaced) {
    m_view = std::move(replaced.view);
    m_disk = replaced.disk;
    for (const std::string &key : replaced.dropped) m_dropped.erase(key);
    for (const std::string &key : replaced.takenBack) m_dropped.insert(key);
    ++m_version;
}

void TrainingFile::editSessionsBlocking(const std::set<qint64> &ids, const EntryEdit &edit,
                                        bool write) {
    const Look look = write ? lookBlocking() : Look{};
    std::vector<std::pair<std::size_t, Json>> edits;
    bool renamed = false;
    if (Json *list = m_view.list()) {
        // A session's entry that can be read is named by its id, and a further copy of it by the
        // copy's number before that: found without looking at the other entries.
        for (const qint64 id : ids) {
            const std::string own = "id:" + std::to_string(id);
            for (int copy = 1;; ++copy) {
                const auto at =
                    m_view.index.find(copy == 1 ? own : "#" + std::to_string(copy) + "|" + own);
                if (at == m_view.index.end()) break;
                Json entry = (*list)[at->second];
                if (!edit(entry)) continue;
                renamed = renamed || trainingentry::keyOf(entry) != own;
                edits.emplace_back(at->second, std::move(entry));
            }
        }
    }
    if (renamed) {
        // An edit that changed what names an entry is laid over the whole file, as a step's.
        Json file = m_view.file;
        for (auto &[i, entry] : edits) file["sessions"][i] = std::move(entry);
        Edited next = edited(std::move(file));
        QMutexLocker locker(&m_mutex);
        commitLocked(std::move(next));
    } else if (!edits.empty()) {
        QMutexLocker locker(&m_mutex);
        Json &list = *m_view.list();
        for (auto &[i, entry] : edits) list[i] = std::move(entry);
        noteChangedInMemory();
    }
    if (!write) return;
    {
        QMutexLocker locker(&m_mutex);
        if (m_disk && m_disk->everything) return;
    }
    writeViewBlocking(look, holdsUnmarkedDamage(m_view));
}

void TrainingFile::refuseWritingOver(const Look &look, bool alters, const QString &what) {
    if (look.unreadable)
        throw LocalStoreError(
            ("o " + what + " não pôde ser lido; nada é gravado por cima dele").toStdString());
    if (look.uncopied)
        throw LocalStoreError(("o " + what +
                               " está danificado e não foi possível guardar uma cópia dele; nada "
                               "é gravado por cima dele")
                                  .toStdString(),
                              m_store.failureCause());
    // What cannot be read is written back in another form (a number beyond the range) or not at
    // all (an entry that is no object): the text as it was is kept first.
    if (alters && m_store.backupCorruptBlocking(m_viewText).isEmpty())
        throw LocalStoreError(("não foi possível guardar a cópia do " + what).toStdString(),
                              m_store.failureCause());
}

void TrainingFile::writeViewBlocking(const Look &look, bool alters) {
    if (m_writingEnded)
        throw LocalStoreError("o encerramento desistiu do arquivo de treinos; nada é gravado "
                              "nele até o Tessaly abrir de novo");
    refuseWritingOver(look, alters, QStringLiteral("arquivo de treinos"));
    markUnreadable();
    Found setRight = look.found;
    for (int tries = 0;; ++tries) {
        const QByteArray bytes = QByteArray::fromStdString(m_view.file.dump());
        const bool nothingThere = m_store.isMissing();
        try {
            const FileIdentity identity =
                m_store.writeBlocking(bytes, nothingThere ? LocalStore::Placement::whereNothingIs
                                                          : LocalStore::Placement::replacing);
            noteWritten(bytes, identity);
            break;
        } catch (const LocalStoreFileAppearedError &) {
            if (tries >= 3) throw;
        }
        // Where nothing was, a file that turned up before this one landed (a restore) may hold
        // sessions this run never saw: it is read and gets the run's version laid over it,
        // instead of being replaced. Something that cannot be read is left as it is.
        const Look again = lookBlocking();
        refuseWritingOver(again, holdsUnmarkedDamage(m_view),
                          QStringLiteral("arquivo de treinos que apareceu"));
        markUnreadable();
        setRight += again.found;
    }
    // Said only once the file that holds them is on disk.
    if (setRight.changed()) tellSetRight(m_store.filePath(), setRight);
}

void TrainingFile::tellSetRight(const QString &path, const Found &found) {
    const auto sessions = [](int n) {
        return QString::number(n) +
               (n == 1 ? QStringLiteral(" sessão") : QStringLiteral(" sessões"));
    };
    QStringList parts;
    if (found.missing > 0)
        parts << (found.missing == 1 ? QStringLiteral("faltava nele ")
                                     : QStringLiteral("faltavam nele ")) +
                     sessions(found.missing);
    if (found.setBack > 0)
        parts << sessions(found.setBack) + (found.setBack == 1
                                                ? QStringLiteral(" estava com outros valores")
                                                : QStringLiteral(" estavam com outros valores"));
    if (found.repeated > 0)
        parts << sessions(found.repeated) + (found.repeated == 1
                                                 ? QStringLiteral(" estava repetida")
                                                 : QStringLiteral(" estavam repetidas"));
    if (found.dropped > 0)
        parts << sessions(found.dropped) + (found.dropped == 1
                                                ? QStringLiteral(" já descartada voltou")
                                                : QStringLiteral(" já descartadas voltaram"));
    QString list = parts.takeLast();
    if (!parts.isEmpty()) list = parts.join(QStringLiteral(", ")) + QStringLiteral(" e ") + list;
    qWarning().noquote() << QStringLiteral("AVISO: o arquivo de treinos (") + path +
                                QStringLiteral(") foi trocado por outro: ") + list +
                                QStringLiteral("; ele foi gravado de novo com as sessões como "
                                               "este Tessaly as leu ou gravou por último");
}

void TrainingFile::noteWritten(const QByteArray &bytes, const FileIdentity &identity) {
    QMutexLocker locker(&m_mutex);
    m_known = true;
    m_viewText = bytes;
    m_disk = DiskState{identity};
    ++m_version;
}

TrainingFile::Holding TrainingFile::holding() const {
    const std::optional<FileIdentity> identity = m_store.identityOnDisk();
    const bool hidden = !identity && m_store.closedFolder();
    std::optional<QByteArray> lastText;
    {
        QMutexLocker locker(&m_mutex);
        if (!knowsAnything()) return {};
        const bool same = m_disk && (hidden || (identity && m_disk->identity == *identity));
        if (same && m_disk->everything) return {};
        if (identity && m_checked && m_checked->identity == *identity &&
            m_checked->version == m_version)
            return m_checked->holding;
        // The file the run last read or wrote needs no read to be judged.
        if (same) lastText = m_viewText;
    }
    // Whatever cannot be read there does not hold what this run saved.
    Json found = Json::object();
    if (lastText) {
        found = readableTrainingText(*lastText).value_or(Json::object());
    } else if (identity && !m_store.obstacle()) {
        QFile file(m_store.filePath());
        if (file.open(QIODevice::ReadOnly))
            found = readableTrainingText(file.readAll()).value_or(Json::object());
    }
    QMutexLocker locker(&m_mutex);
    const Found there = merged(std::move(found)).second;
    const Holding held{there.unsent == 0, there.sentAgain};
    if (identity) m_checked = Check{*identity, m_version, held};
    return held;
}

bool TrainingFile::flushBlocking() {
    if (m_writingEnded || !knowsAnything()) return isOnDisk();
    try {
        const Look look = lookBlocking();
        bool holds = false;
        {
            QMutexLocker locker(&m_mutex);
            holds = m_disk && m_disk->everything;
        }
        if (!look.unreadable && !holds) writeViewBlocking(look, holdsUnmarkedDamage(m_view));
    } catch (const LocalStoreError &e) {
        logUnwritten(e);
    }
    return isOnDisk();
}

} // namespace tessaly
