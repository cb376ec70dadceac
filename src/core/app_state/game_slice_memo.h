#pragma once

#include "core/app_state/chunked_list.h"

#include <QList>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace tessaly {

// The records of one game out of a long chunked list, with their positions in it, kept
// between calls: a chunk that is still the same shared block is not read again, so after
// a click only the chunk that changed is scanned, however long the history is.
template <typename T>
class GameSliceMemo {
public:
    struct Slice {
        QList<T> records;
        // Index of each record in the whole list, ascending.
        QList<qsizetype> positions;
    };

    const Slice &of(const ChunkedList<T> &list, qint64 gameId) {
        if (!m_gameId || *m_gameId != gameId) {
            m_chunks.clear();
            m_gameId = gameId;
        }
        const QList<QList<T>> &chunks = list.chunks();
        bool changed = chunks.size() != m_chunks.size();
        QList<Chunk> next;
        next.reserve(chunks.size());
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            const QList<T> &chunk = chunks.at(i);
            // The pinned copy keeps the block alive, so an equal address is the same block:
            // any edit of the list's chunk detaches it to a new address.
            if (i < m_chunks.size() && m_chunks.at(i).pinned.constData() == chunk.constData() &&
                m_chunks.at(i).pinned.size() == chunk.size()) {
                next.append(m_chunks.at(i));
                continue;
            }
            changed = true;
            Chunk entry{chunk, {}, {}};
            for (qsizetype j = 0; j < chunk.size(); ++j)
                if (chunk.at(j).gameId == gameId) {
                    entry.records.append(chunk.at(j));
                    entry.local.append(j);
                }
            next.append(std::move(entry));
        }
        m_chunks = std::move(next);
        if (changed) {
            m_slice = {};
            for (qsizetype i = 0; i < m_chunks.size(); ++i) {
                const Chunk &c = m_chunks.at(i);
                m_slice.records.append(c.records);
                for (qsizetype j : c.local)
                    m_slice.positions.append(i * ChunkedList<T>::kChunkSize + j);
            }
        }
        return m_slice;
    }

    const QList<T> &slice(const ChunkedList<T> &list, qint64 gameId) {
        return of(list, gameId).records;
    }

private:
    struct Chunk {
        QList<T> pinned;
        QList<T> records;
        QList<qsizetype> local;
    };
    std::optional<qint64> m_gameId;
    QList<Chunk> m_chunks;
    Slice m_slice;
};

} // namespace tessaly
