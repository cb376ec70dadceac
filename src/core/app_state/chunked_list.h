#pragma once

#include "core/app_state/position_iterator.h"

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <concepts>
#include <iterator>
#include <optional>
#include <utility>

namespace tessaly {

// Records that carry a numeric id, for which a list keeps its largest id at hand.
template <typename T>
concept RecordWithId = requires(const T &t) {
    { t.id } -> std::convertible_to<qint64>;
};

// An ordered list of records kept in fixed-size chunks, each an implicitly shared QList.
// It exists for the event lists, which grow by one record per click and reach hundreds of
// thousands of records: appending to a copy copies the last chunk and the chunk handles,
// never the whole history, and edits near the end leave earlier chunks shared. Every
// chunk except the last holds exactly kChunkSize records, so indexing is constant time.
// For records with an id the list also keeps its largest id, so the next counting id of a
// click costs nothing however long the history is.
template <typename T>
class ChunkedList {
public:
    static constexpr qsizetype kChunkSize = 1024;

    class const_iterator : public PositionIterator<const_iterator, ChunkedList> {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        const_iterator(const ChunkedList *list, qsizetype index)
            : PositionIterator<const_iterator, ChunkedList>(list, index) {}
        const T &operator*() const { return this->m_container->at(this->m_index); }
        const T *operator->() const { return &this->m_container->at(this->m_index); }
    };

    ChunkedList() = default;
    ChunkedList(std::initializer_list<T> items) {
        for (const T &t : items) append(t);
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const T &at(qsizetype i) const { return m_chunks.at(i / kChunkSize).at(i % kChunkSize); }
    const T &operator[](qsizetype i) const { return at(i); }
    const T &first() const { return at(0); }
    const T &last() const { return at(m_size - 1); }

    void append(const T &item) {
        if (m_chunks.isEmpty() || m_chunks.last().size() == kChunkSize) {
            QList<T> chunk;
            chunk.reserve(kChunkSize);
            m_chunks.append(std::move(chunk));
        }
        if constexpr (RecordWithId<T>)
            m_maxId = m_size == 0 ? qint64(item.id) : std::max(m_maxId, qint64(item.id));
        m_chunks.last().append(item);
        ++m_size;
    }

    void replace(qsizetype i, const T &item) {
        if constexpr (RecordWithId<T>) {
            const qint64 oldId = at(i).id;
            m_chunks[i / kChunkSize][i % kChunkSize] = item;
            if (qint64(item.id) >= m_maxId)
                m_maxId = item.id;
            else if (oldId == m_maxId)
                recomputeMaxId();
        } else {
            m_chunks[i / kChunkSize][i % kChunkSize] = item;
        }
    }

    // Removes the records the predicate accepts, keeping the order of the others. Chunks
    // before the first removed record stay shared with earlier copies of the list.
    template <typename Pred>
    qsizetype removeIf(Pred pred) {
        qsizetype first = 0;
        while (first < m_size && !pred(at(first))) ++first;
        if (first == m_size) return 0;
        return rebuildFrom(first,
                           [&](qsizetype i, const T &item) { return i == first || pred(item); });
    }

    // Removes the records at these positions, given in ascending order, each valid. Chunks
    // before the first of them stay shared with earlier copies of the list.
    qsizetype removeAt(const QList<qsizetype> &ascending) {
        if (ascending.isEmpty()) return 0;
        qsizetype next = 0;
        return rebuildFrom(ascending.first(), [&](qsizetype i, const T &) {
            if (next < ascending.size() && ascending.at(next) == i) {
                ++next;
                return true;
            }
            return false;
        });
    }

    // The largest id of the records, none when the list is empty.
    std::optional<qint64> maxId() const requires RecordWithId<T> {
        if (m_size == 0) return std::nullopt;
        return m_maxId;
    }

    QList<T> toList() const {
        QList<T> all;
        all.reserve(m_size);
        for (const QList<T> &chunk : m_chunks) all.append(chunk);
        return all;
    }

    // The chunks in order; a chunk that two lists share has the same constData(), which
    // lets derived data be memoised per chunk.
    const QList<QList<T>> &chunks() const { return m_chunks; }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

private:
    // Keeps the records before `first` and those from `first` on that `drop` refuses; drop
    // sees each of those records once, in order.
    template <typename Drop>
    qsizetype rebuildFrom(qsizetype first, Drop drop) {
        ChunkedList rebuilt;
        const qsizetype keptChunks = first / kChunkSize;
        rebuilt.m_chunks = m_chunks.first(keptChunks);
        rebuilt.m_size = keptChunks * kChunkSize;
        if constexpr (RecordWithId<T>) rebuilt.recomputeMaxId();
        for (qsizetype i = keptChunks * kChunkSize; i < m_size; ++i) {
            const T &item = at(i);
            if (i < first || !drop(i, item)) rebuilt.append(item);
        }
        const qsizetype removed = m_size - rebuilt.m_size;
        *this = std::move(rebuilt);
        return removed;
    }

    void recomputeMaxId() {
        if constexpr (RecordWithId<T>) {
            m_maxId = 0;
            bool any = false;
            for (const QList<T> &chunk : std::as_const(m_chunks))
                for (const T &item : chunk) {
                    m_maxId = any ? std::max(m_maxId, qint64(item.id)) : qint64(item.id);
                    any = true;
                }
        }
    }

    QList<QList<T>> m_chunks;
    qsizetype m_size = 0;
    // Meaningful only while the list holds records with ids and is not empty.
    qint64 m_maxId = 0;
};

} // namespace tessaly
