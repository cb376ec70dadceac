#pragma once

#include "core/app_state/position_iterator.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <utility>

namespace tessaly {

// A map that iterates in insertion order, as the data file writes its maps. Giving an
// existing key a new value keeps the key where it was. Both halves are implicitly shared
// Qt containers, so copying a map (and the state holding it) costs two reference counts.
template <typename K, typename V>
class OrderedMap {
public:
    struct Entry {
        const K &key;
        const V &value;
    };

    class const_iterator : public PositionIterator<const_iterator, OrderedMap> {
    public:
        using value_type = Entry;

        const_iterator() = default;
        const_iterator(const OrderedMap *map, qsizetype index)
            : PositionIterator<const_iterator, OrderedMap>(map, index) {}
        Entry operator*() const {
            const K &k = this->m_container->m_keys.at(this->m_index);
            return Entry{k, *this->m_container->m_values.constFind(k)};
        }
    };

    OrderedMap() = default;
    OrderedMap(std::initializer_list<std::pair<K, V>> entries) {
        for (const auto &[k, v] : entries) insert(k, v);
    }

    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    bool contains(const K &key) const { return m_values.contains(key); }
    // The stored value, or nullptr when the key is absent.
    const V *find(const K &key) const {
        const auto it = m_values.constFind(key);
        return it == m_values.cend() ? nullptr : &*it;
    }
    V value(const K &key, const V &fallback = V()) const { return m_values.value(key, fallback); }
    const QList<K> &keys() const { return m_keys; }

    void insert(const K &key, V value) {
        if (!m_values.contains(key)) m_keys.append(key);
        m_values.insert(key, std::move(value));
    }
    bool remove(const K &key) {
        if (!m_values.remove(key)) return false;
        m_keys.removeOne(key);
        return true;
    }
    // Removes every entry whose key the predicate accepts, in one pass over the keys.
    template <typename Pred>
    qsizetype removeKeysIf(Pred pred) {
        QList<K> kept;
        kept.reserve(m_keys.size());
        qsizetype removed = 0;
        for (const K &k : std::as_const(m_keys)) {
            if (pred(k)) {
                m_values.remove(k);
                ++removed;
            } else {
                kept.append(k);
            }
        }
        if (removed > 0) m_keys = std::move(kept);
        return removed;
    }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_keys.size()); }

    // Same entries in the same order.
    friend bool operator==(const OrderedMap &a, const OrderedMap &b) {
        if (a.m_keys != b.m_keys) return false;
        for (const K &k : a.m_keys)
            if (!(*a.m_values.constFind(k) == *b.m_values.constFind(k))) return false;
        return true;
    }

private:
    QList<K> m_keys;
    QHash<K, V> m_values;
};

// A set that iterates in insertion order; adding a present element keeps its place.
template <typename K>
class OrderedSet {
public:
    OrderedSet() = default;
    OrderedSet(std::initializer_list<K> items) {
        for (const K &k : items) insert(k);
    }

    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    bool contains(const K &key) const { return m_index.contains(key); }
    const QList<K> &values() const { return m_items; }

    bool insert(const K &key) {
        if (m_index.contains(key)) return false;
        m_index.insert(key);
        m_items.append(key);
        return true;
    }
    bool remove(const K &key) {
        if (!m_index.remove(key)) return false;
        m_items.removeOne(key);
        return true;
    }

    typename QList<K>::const_iterator begin() const { return m_items.cbegin(); }
    typename QList<K>::const_iterator end() const { return m_items.cend(); }

    friend bool operator==(const OrderedSet &a, const OrderedSet &b) {
        return a.m_items == b.m_items;
    }

private:
    QList<K> m_items;
    QSet<K> m_index;
};

} // namespace tessaly
