#include "core/training/training_store.h"

#include <QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace tessaly {

// ---- The entry form's draft, written one at a time on the store's worker ----

std::optional<QByteArray> TrainingStore::readDraftBlocking() {
    if (m_draftUnreadable) return std::nullopt;
    try {
        std::optional<QByteArray> bytes = m_draftStore.readBlocking();
        if (!bytes) {
            // Bytes that are not UTF-8 read as no draft: the next draft would replace them.
            QByteArray uncopied = m_draftStore.keepUnreadableText(m_draftStore.filePath());
            if (!uncopied.isEmpty()) m_draftUncopied = std::move(uncopied);
            return bytes;
        }
        if (bytes->trimmed().isEmpty()) return bytes;
        const Json parsed =
            parseJsonOrDiscarded(std::string_view(bytes->constData(), size_t(bytes->size())));
        if (!parsed.is_object() && m_draftStore.backupCorruptBlocking(*bytes).isEmpty())
            m_draftUncopied = *bytes;
        return bytes;
    } catch (const LocalStoreUnreadableError &e) {
        qWarning().noquote() << "ERRO ao ler o rascunho de treino, nada será gravado por cima:"
                             << e.what();
        m_draftUnreadable = true;
        return std::nullopt;
    }
}

void TrainingStore::keepDamagedDraftFirst() {
    if (m_draftUnreadable)
        throw LocalStoreError(
            "o rascunho de treino não pôde ser lido; nada é gravado por cima dele");
    if (m_draftUncopied.isEmpty()) return;
    if (m_draftStore.backupCorruptBlocking(m_draftUncopied).isEmpty())
        throw LocalStoreError("o rascunho de treino está danificado e não foi possível guardar "
                              "uma cópia dele; nada é gravado por cima dele",
                              m_draftStore.failureCause());
    m_draftUncopied.clear();
}

std::optional<QByteArray> TrainingStore::lastDraftWritten() const {
    QMutexLocker locker(&m_draftOnDiskMutex);
    return m_draftOnDisk;
}

void TrainingStore::setLastDraftWritten(std::optional<QByteArray> bytes) {
    QMutexLocker locker(&m_draftOnDiskMutex);
    m_draftOnDisk = std::move(bytes);
}

bool TrainingStore::draftFileHolds(const QByteArray &bytes) const {
    QFile file(m_draftStore.filePath());
    // A folder that cannot be opened hides the draft written last without saying it went.
    if (!file.open(QIODevice::ReadOnly)) return m_draftStore.closedFolder().has_value();
    return file.size() == bytes.size() && file.readAll() == bytes;
}

void TrainingStore::writeDraftBlocking(const QByteArray &bytes, LocalStore::Placement placement) {
    // A quit asks the form, the store and the tab in turn for the same draft: the file already
    // holds it after the first. Only while it does: a folder removed under the application
    // took the draft with it.
    if (const auto written = lastDraftWritten();
        written && *written == bytes && draftFileHolds(bytes))
        return;
    keepDamagedDraftFirst();
    setLastDraftWritten(std::nullopt);
    try {
        m_draftStore.writeBlocking(bytes, placement);
    } catch (const LocalStoreError &e) {
        // The form writes its draft whenever the window loses the focus: a disk that refuses
        // the draft the file holds already loses nothing, and the quit must not name it.
        if (e.cause() != SaveFailure::disk || !m_draftStore.identityHolding(bytes)) throw;
    }
    setLastDraftWritten(bytes);
}

bool TrainingStore::removeDraftBlocking() {
    try {
        keepDamagedDraftFirst();
    } catch (const LocalStoreError &) {
        return false;
    }
    setLastDraftWritten(std::nullopt);
    return m_draftStore.removeBlocking();
}

bool TrainingStore::isDraftOnDisk() const {
    if (m_unwrittenDraft) return false;
    const std::optional<QByteArray> written = lastDraftWritten();
    return !written || draftFileHolds(*written);
}

QCoro::Task<bool> TrainingStore::filesReadable() {
    const QPointer<TrainingStore> self(this);
    QFuture<void> reading = QtConcurrent::run(&m_worker, [this] { readDraftBlocking(); });
    co_await reading;
    if (!self) co_return false;
    QCoro::Task<void> step = queue([](Json &, bool &) {});
    co_await step;
    if (!self) co_return false;
    co_return !m_file.isUnreadable() && !m_draftUnreadable;
}

QCoro::Task<Json> TrainingStore::readDraft() {
    const QPointer<TrainingStore> self(this);
    QFuture<Json> reading = QtConcurrent::run(&m_worker, [this]() -> Json {
        const auto bytes = readDraftBlocking();
        if (!bytes || bytes->trimmed().isEmpty()) return nullptr;
        Json parsed =
            parseJsonOrDiscarded(std::string_view(bytes->constData(), size_t(bytes->size())));
        return parsed.is_object() ? parsed : Json(nullptr);
    });
    Json draft = co_await reading;
    if (draft.is_object()) co_return draft;
    if (!self) throw TrainingStoreClosedException();
    auto fallback = std::make_shared<Json>(Json::object());
    QCoro::Task<void> step = queue([fallback](Json &file, bool &) {
        const auto it = file.find("draft");
        if (it != file.end() && it->is_object()) *fallback = *it;
    });
    co_await step;
    co_return *fallback;
}

QCoro::Task<void> TrainingStore::writeDraft(Json draft) {
    const qint64 mine = ++*m_latestDraft;
    if (m_draftWritingEnded) {
        noteDraftOutcome(mine, draft, false);
        co_return;
    }
    // A screen going away starts this write and does not wait for it; the store itself may be
    // gone by the time it ends (the worker finishes it first, see the destructor).
    const QPointer<TrainingStore> self(this);
    QFuture<std::exception_ptr> writing = QtConcurrent::run(
        &m_worker,
        [this, latest = m_latestDraft, mine,
         bytes = QByteArray::fromStdString(draft.dump())]() -> std::exception_ptr {
            // A newer draft is queued behind this one and says everything this one would.
            if (latest->load() != mine) return nullptr;
            try {
                writeDraftBlocking(bytes);
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
    const std::exception_ptr error = co_await writing;
    if (self) self->noteDraftOutcome(mine, draft, !error);
    if (error) std::rethrow_exception(error);
}

void TrainingStore::writeDraftNow(const Json &draft) {
    const qint64 mine = ++*m_latestDraft;
    m_worker.waitForDone();
    if (m_draftWritingEnded) {
        noteDraftOutcome(mine, draft, false);
        return;
    }
    try {
        writeDraftBlocking(QByteArray::fromStdString(draft.dump()),
                           LocalStore::Placement::keepingOthers);
    } catch (...) {
        noteDraftOutcome(mine, draft, false);
        throw;
    }
    noteDraftOutcome(mine, draft, true);
}

void TrainingStore::noteDraftOutcome(qint64 draftNumber, const Json &draft, bool written) {
    // A write skipped or ended after a newer draft was given says nothing about the newest.
    if (m_latestDraft->load() != draftNumber) return;
    if (written)
        m_unwrittenDraft.reset();
    else
        m_unwrittenDraft = draft;
}

void TrainingStore::endDraftWriting() {
    m_worker.waitForDone();
    m_draftWritingEnded = true;
}

bool TrainingStore::flushDraftBlocking() {
    if (m_draftWritingEnded) return isDraftOnDisk();
    const qint64 before = m_latestDraft->load();
    emit draftFlushRequested();
    // The form has just tried its newest draft: one try of it is enough.
    if (m_latestDraft->load() != before) return isDraftOnDisk();
    m_worker.waitForDone();
    try {
        std::optional<Json> again = m_unwrittenDraft;
        // Without a form, the draft last written is what the coach left; its file has gone.
        if (const auto written = lastDraftWritten(); !again && written && !draftFileHolds(*written))
            again = Json::parse(written->toStdString());
        if (again) writeDraftNow(*again);
    } catch (const std::exception &e) {
        qDebug().noquote() << "ERRO ao salvar rascunho de treino: " << e.what();
    }
    return isDraftOnDisk();
}

} // namespace tessaly
