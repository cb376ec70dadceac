#pragma once

#include <QList>

#include <iterator>
#include <utility>

namespace tessaly {

// An ordered list of records kept in fixed-size chunks, each an implicitly shared QList.
// It exists for the event lists, which grow by one record per click and reach hundreds of
// thousands of records: appending to a copy copies the last chunk and the chunk handles,
// never the whole history, and edits near the end leave earlier chunks shared. Every
// chunk except the last holds exactly kChunkSize records, so indexing is constant time.
template <typename T>
class ChunkedList {
public:
    static constexpr qsizetype kChunkSize = 1024;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        const_iterator(const ChunkedList *list, qsizetype index) : _list(list), _index(index) {}
        const T &operator*() const { return _list->at(_index); }
        const T *operator->() const { return &_list->at(_index); }
        const_iterator &operator++() {
            ++_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++_index;
            return old;
        }
        bool operator==(const const_iterator &o) const { return _index == o._index; }

    private:
        const ChunkedList *_list = nullptr;
        qsizetype _index = 0;
    };

    ChunkedList() = default;
    ChunkedList(std::initializer_list<T> items) {
        for (const T &t : items) append(t);
    }
    static ChunkedList fromList(const QList<T> &items) {
        ChunkedList l;
        for (const T &t : items) l.append(t);
        return l;
    }

    qsizetype size() const { return _size; }
    bool isEmpty() const { return _size == 0; }
    const T &at(qsizetype i) const { return _chunks.at(i / kChunkSize).at(i % kChunkSize); }
    const T &operator[](qsizetype i) const { return at(i); }
    const T &first() const { return at(0); }
    const T &last() const { return at(_size - 1); }

    void append(const T &item) {
        if (_chunks.isEmpty() || _chunks.last().size() == kChunkSize) {
            QList<T> chunk;
            chunk.reserve(kChunkSize);
            _chunks.append(std::move(chunk));
        }
        _chunks.last().append(item);
        ++_size;
    }

    void replace(qsizetype i, const T &item) { _chunks[i / kChunkSize][i % kChunkSize] = item; }

    // Removes the records the predicate accepts, keeping the order of the others. Chunks
    // before the first removed record stay shared with earlier copies of the list.
    template <typename Pred>
    qsizetype removeIf(Pred pred) {
        qsizetype first = 0;
        while (first < _size && !pred(at(first))) ++first;
        if (first == _size) return 0;
        ChunkedList rebuilt;
        const qsizetype keptChunks = first / kChunkSize;
        rebuilt._chunks = _chunks.first(keptChunks);
        rebuilt._size = keptChunks * kChunkSize;
        for (qsizetype i = keptChunks * kChunkSize; i < _size; ++i) {
            const T &item = at(i);
            if (i < first || !pred(item)) rebuilt.append(item);
        }
        const qsizetype removed = _size - rebuilt._size;
        *this = std::move(rebuilt);
        return removed;
    }

    QList<T> toList() const {
        QList<T> all;
        all.reserve(_size);
        for (const QList<T> &chunk : _chunks) all.append(chunk);
        return all;
    }

    // The chunks in order; a chunk that two lists share has the same constData(), which
    // lets derived data be memoised per chunk.
    const QList<QList<T>> &chunks() const { return _chunks; }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, _size); }

private:
    QList<QList<T>> _chunks;
    qsizetype _size = 0;
};

} // namespace tessaly
