#include "core/training/training_file.h"

#include "core/training/training_entries.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>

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

} // namespace

TrainingFile::TrainingFile(QString folder, QString fileName)
    : m_store(std::move(folder), std::move(fileName)) {}

void TrainingFile::logUnwritten(const LocalStoreError &error) {
    qDebug().noquote() << "ERRO ao salvar o arquivo de treinos:" << error.what();
}

bool TrainingFile::knowsAnything() const {
    QMutexLocker locker(&m_mutex);
    return m_known.has_value() || !m_record.empty();
}

Json TrainingFile::overlaid(Json found, int *putBack, bool *changed) const {
    int back = 0;
    bool differs = false;
    const auto list = found.find("sessions");
    const bool hadList = list != found.end() && list->is_array();
    Json out = Json::array();
    std::set<std::string> seen;
    if (hadList) {
        for (Json &entry : *list) {
            if (!entry.is_object()) {
                out.push_back(std::move(entry));
                continue;
            }
            std::string key = trainingentry::keyOf(entry);
            const auto mine = m_record.find(key);
            if (mine == m_record.end()) {
                seen.insert(std::move(key));
                out.push_back(std::move(entry));
                continue;
            }
            // A second copy of an entry this run knows would have it counted and sent twice.
            if (!seen.insert(std::move(key)).second) {
                differs = true;
                continue;
            }
            if (entry != mine->second) {
                differs = true;
                if (trainingentry::holdsUnsentWork(mine->second)) ++back;
            }
            out.push_back(mine->second);
        }
    }
    const auto putIn = [&](const std::string &key, const Json &entry) {
        seen.insert(key);
        out.push_back(entry);
        differs = true;
        if (trainingentry::holdsUnsentWork(entry)) ++back;
    };
    // What the file lacks goes back in the order the file last had it.
    if (m_known) {
        const auto known = m_known->find("sessions");
        if (known != m_known->end() && known->is_array()) {
            for (const Json &entry : *known) {
                if (!entry.is_object()) continue;
                const std::string key = trainingentry::keyOf(entry);
                if (seen.count(key) > 0 || m_dropped.count(key) > 0) continue;
                if (const auto mine = m_record.find(key); mine != m_record.end())
                    putIn(key, mine->second);
                else if (trainingentry::holdsUnsentWork(entry))
                    putIn(key, entry);
            }
        }
    }
    for (const std::string &key : m_recordOrder)
        if (seen.count(key) == 0) putIn(key, m_record.at(key));
    if (hadList || !out.empty()) found["sessions"] = std::move(out);
    if (putBack != nullptr) *putBack = back;
    if (changed != nullptr) *changed = differs;
    return found;
}

std::vector<TrainingFile::Change> TrainingFile::changesBetween(const Json &before,
                                                               const Json &after) {
    std::map<std::string, const Json *> was;
    if (const auto list = before.find("sessions"); list != before.end() && list->is_array())
        for (const Json &entry : *list)
            if (entry.is_object()) was.emplace(trainingentry::keyOf(entry), &entry);
    std::vector<Change> changes;
    std::set<std::string> now;
    if (const auto list = after.find("sessions"); list != after.end() && list->is_array()) {
        for (const Json &entry : *list) {
            if (!entry.is_object()) continue;
            std::string key = trainingentry::keyOf(entry);
            if (!now.insert(key).second) continue;
            const auto old = was.find(key);
            if (old == was.end() || *old->second != entry)
                changes.push_back({std::move(key), entry});
        }
    }
    for (const auto &[key, entry] : was)
        if (now.count(key) == 0) changes.push_back({key, std::nullopt});
    return changes;
}

void TrainingFile::setRecorded(const std::string &key, const std::optional<Json> &entry,
                               bool dropped) {
    if (entry) {
        if (m_record.find(key) == m_record.end()) m_recordOrder.push_back(key);
        m_record[key] = *entry;
    } else if (m_record.erase(key) > 0) {
        m_recordOrder.erase(std::find(m_recordOrder.begin(), m_recordOrder.end(), key));
    }
    if (dropped)
        m_dropped.insert(key);
    else
        m_dropped.erase(key);
}

TrainingFile::Undo TrainingFile::apply(const std::vector<Change> &changes) {
    Undo undo;
    for (const Change &change : changes) {
        const auto old = m_record.find(change.key);
        undo.push_back({change.key,
                        old == m_record.end() ? std::nullopt : std::optional<Json>(old->second),
                        m_dropped.count(change.key) > 0});
        setRecorded(change.key, change.entry, !change.entry);
    }
    ++m_version;
    return undo;
}

void TrainingFile::restore(const Undo &undo) {
    for (auto it = undo.rbegin(); it != undo.rend(); ++it)
        setRecorded(it->key, it->entry, it->dropped);
    ++m_version;
}

TrainingFile::Read TrainingFile::readBlocking() {
    Read read;
    const std::optional<FileIdentity> identity = m_store.identityOnDisk();
    std::optional<QByteArray> bytes;
    try {
        bytes = m_store.readBlocking();
    } catch (const LocalStoreUnreadableError &e) {
        if (!m_unreadable.exchange(true))
            qWarning().noquote() << "ERRO ao ler o arquivo de treinos, nada será gravado por cima:"
                                 << e.what();
        read.unreadable = true;
        read.fromMemory = true;
        QMutexLocker locker(&m_mutex);
        read.file = overlaid(m_known.value_or(Json::object()), nullptr, nullptr);
        read.text = m_knownText;
        return read;
    }
    m_unreadable = false;
    // A file removed under the application took what this run knows with it: an empty object
    // here would have the next write drop it, so the steps go on from memory. What was read then
    // came from a temporary sibling, if anything: memory is newer.
    const bool missing = m_store.isMissing();
    if (missing && knowsAnything()) {
        read.fromMemory = true;
        QMutexLocker locker(&m_mutex);
        read.file = overlaid(m_known.value_or(Json::object()), nullptr, nullptr);
        read.text = m_knownText;
        return read;
    }
    Json found = Json::object();
    bool usable = false;
    if (!bytes) {
        // Unreadable bytes (not UTF-8) would be lost to the next write: keep a copy, and write
        // nothing over them while it cannot be kept.
        if (!missing && !m_store.keepUnreadableText(m_store.filePath()).isEmpty())
            read.uncopied = true;
    } else if (!bytes->trimmed().isEmpty()) {
        if (std::optional<Json> parsed = readableTrainingText(*bytes)) {
            found = std::move(*parsed);
            usable = true;
            read.text = *bytes;
        } else if (m_store.backupCorruptBlocking(*bytes).isEmpty()) {
            // Every step reads the file again and tries again; the same text is kept once.
            read.uncopied = true;
        }
    }
    QMutexLocker locker(&m_mutex);
    // An older copy put back (a restored backup), an empty one (a sync client's placeholder), a
    // damaged one or another file: the record and what waits go back in; the rest of it is as
    // it was found.
    read.file = overlaid(std::move(found), &read.putBack, &read.changed);
    if (usable) {
        m_known = read.file;
        m_knownText = read.text;
    } else if (read.changed) {
        // The text kept aside, should entries of it that cannot be read be written back, is
        // the one they came in.
        m_known = read.file;
        read.text = m_knownText;
    } else {
        m_known.reset();
        m_knownText.clear();
    }
    ++m_version;
    if (identity && !missing)
        m_checked = Check{*identity, m_version, read.putBack == 0, !read.changed};
    return read;
}

void TrainingFile::stepBlocking(const Edit &edit, Unwritten unwritten) {
    const Read read = readBlocking();
    Json file = read.file;
    bool write = false;
    edit(file, write);
    if (write) {
        writeStepBlocking(std::move(file), read, unwritten);
        return;
    }
    // A step that only reads writes nothing but what the record put back into a file found at
    // the path, and then the object as it read it, never what the edit left of it. A failure
    // here is not the step's: the next step, or the quit, tries again.
    if (!read.changed || read.fromMemory) return;
    try {
        writeStepBlocking(read.file, read, Unwritten::forgotten);
    } catch (const LocalStoreError &e) {
        logUnwritten(e);
    }
}

void TrainingFile::writeStepBlocking(Json file, const Read &read, Unwritten unwritten) {
    trainingentry::markUnreadableEntries(file);
    Undo undo;
    {
        QMutexLocker locker(&m_mutex);
        undo = apply(changesBetween(read.file, file));
    }
    int putBack = read.putBack;
    try {
        if (m_writingEnded)
            throw LocalStoreError("o encerramento desistiu do arquivo de treinos; nada é gravado "
                                  "nele até o Tessaly abrir de novo");
        refuseWritingOver(read, QStringLiteral("arquivo de treinos"));
        placeBlocking(file, putBack);
    } catch (...) {
        if (unwritten == Unwritten::forgotten) {
            QMutexLocker locker(&m_mutex);
            restore(undo);
        }
        throw;
    }
    // Said only once the file that holds them is on disk.
    if (putBack > 0)
        qWarning().noquote() << QStringLiteral("AVISO: o arquivo de treinos (") +
                                    m_store.filePath() + QStringLiteral(") voltou sem ") +
                                    QString::number(putBack) +
                                    QStringLiteral(" sessão(ões) que esperam envio; elas foram "
                                                   "postas de volta nele");
}

void TrainingFile::refuseWritingOver(const Read &read, const QString &what) {
    if (read.unreadable)
        throw LocalStoreError(
            ("o " + what + " não pôde ser lido; nada é gravado por cima dele").toStdString());
    if (read.uncopied)
        throw LocalStoreError(("o " + what +
                               " está danificado e não foi possível guardar uma cópia dele; nada "
                               "é gravado por cima dele")
                                  .toStdString(),
                              m_store.failureCause());
    // What cannot be read is written back in another form (a number beyond the range) or not at
    // all (an entry that is no object): the text as it was is kept first.
    if (trainingentry::holdsUnmarkedDamage(read.file) &&
        m_store.backupCorruptBlocking(read.text).isEmpty())
        throw LocalStoreError(("não foi possível guardar a cópia do " + what).toStdString(),
                              m_store.failureCause());
}

void TrainingFile::placeBlocking(Json &file, int &putBack) {
    for (int look = 0;; ++look) {
        const QByteArray bytes = QByteArray::fromStdString(file.dump());
        const bool nothingThere = m_store.isMissing();
        try {
            const FileIdentity identity =
                m_store.writeBlocking(bytes, nothingThere ? LocalStore::Placement::whereNothingIs
                                                          : LocalStore::Placement::replacing);
            noteWritten(file, bytes, identity);
            return;
        } catch (const LocalStoreFileAppearedError &) {
            if (look >= 3) throw;
        }
        // Where nothing was, a file that turned up before this one landed (a restore) may hold
        // sessions this run never saw: it is looked at, and gets the record and what waits,
        // instead of being replaced. Something that cannot be read is left as it is.
        {
            QMutexLocker locker(&m_mutex);
            m_known = file;
            m_knownText = bytes;
            ++m_version;
        }
        Read again = readBlocking();
        refuseWritingOver(again, QStringLiteral("arquivo de treinos que apareceu"));
        file = std::move(again.file);
        trainingentry::markUnreadableEntries(file);
        putBack += again.putBack;
    }
}

void TrainingFile::noteWritten(const Json &file, const QByteArray &bytes,
                               const FileIdentity &identity) {
    QMutexLocker locker(&m_mutex);
    m_known = file;
    m_knownText = bytes;
    ++m_version;
    int putBack = 0;
    bool changed = false;
    overlaid(file, &putBack, &changed);
    m_checked = Check{identity, m_version, putBack == 0, !changed};
}

bool TrainingFile::isOnDisk() const {
    if (!knowsAnything()) return true;
    const std::optional<FileIdentity> identity = m_store.identityOnDisk();
    {
        QMutexLocker locker(&m_mutex);
        if (identity && m_checked && m_checked->identity == *identity &&
            m_checked->version == m_version)
            return m_checked->unsentHeld;
    }
    // Whatever cannot be read there does not hold what this run saved.
    Json found = Json::object();
    if (identity && !m_store.obstacle()) {
        QFile file(m_store.filePath());
        if (file.open(QIODevice::ReadOnly))
            found = readableTrainingText(file.readAll()).value_or(Json::object());
    }
    QMutexLocker locker(&m_mutex);
    int putBack = 0;
    bool changed = false;
    overlaid(std::move(found), &putBack, &changed);
    if (identity) m_checked = Check{*identity, m_version, putBack == 0, !changed};
    return putBack == 0;
}

bool TrainingFile::flushBlocking() {
    if (m_writingEnded || !knowsAnything()) return isOnDisk();
    const std::optional<FileIdentity> identity = m_store.identityOnDisk();
    {
        QMutexLocker locker(&m_mutex);
        if (identity && m_checked && m_checked->identity == *identity &&
            m_checked->version == m_version && m_checked->everythingHeld)
            return m_checked->unsentHeld;
    }
    try {
        const Read read = readBlocking();
        if (!read.unreadable && (read.changed || read.fromMemory))
            writeStepBlocking(read.file, read, Unwritten::forgotten);
    } catch (const LocalStoreError &e) {
        logUnwritten(e);
    }
    return isOnDisk();
}

} // namespace tessaly
