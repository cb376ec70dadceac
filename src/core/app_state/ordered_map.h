#pragma once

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

    class const_iterator {
    public:
        using value_type = Entry;
        using difference_type = qsizetype;
        const_iterator() = default;
        const_iterator(const OrderedMap *map, qsizetype index) : _map(map), _index(index) {}
        Entry operator*() const {
            const K &k = _map->_keys.at(_index);
            return Entry{k, *_map->_values.constFind(k)};
        }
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
        const OrderedMap *_map = nullptr;
        qsizetype _index = 0;
    };

    OrderedMap() = default;
    OrderedMap(std::initializer_list<std::pair<K, V>> entries) {
        for (const auto &[k, v] : entries) insert(k, v);
    }

    qsizetype size() const { return _keys.size(); }
    bool isEmpty() const { return _keys.isEmpty(); }
    bool contains(const K &key) const { return _values.contains(key); }
    // The stored value, or nullptr when the key is absent.
    const V *find(const K &key) const {
        const auto it = _values.constFind(key);
        return it == _values.cend() ? nullptr : &*it;
    }
    V value(const K &key, const V &fallback = V()) const { return _values.value(key, fallback); }
    const QList<K> &keys() const { return _keys; }

    void insert(const K &key, V value) {
        if (!_values.contains(key)) _keys.append(key);
        _values.insert(key, std::move(value));
    }
    bool remove(const K &key) {
        if (!_values.remove(key)) return false;
        _keys.removeOne(key);
        return true;
    }
    // Removes every entry whose key the predicate accepts, in one pass over the keys.
    template <typename Pred>
    qsizetype removeKeysIf(Pred pred) {
        QList<K> kept;
        kept.reserve(_keys.size());
        qsizetype removed = 0;
        for (const K &k : std::as_const(_keys)) {
            if (pred(k)) {
                _values.remove(k);
                ++removed;
            } else {
                kept.append(k);
            }
        }
        if (removed > 0) _keys = std::move(kept);
        return removed;
    }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, _keys.size()); }

    // Same entries in the same order.
    friend bool operator==(const OrderedMap &a, const OrderedMap &b) {
        if (a._keys != b._keys) return false;
        for (const K &k : a._keys)
            if (!(*a._values.constFind(k) == *b._values.constFind(k))) return false;
        return true;
    }

private:
    QList<K> _keys;
    QHash<K, V> _values;
};

// A set that iterates in insertion order; adding a present element keeps its place.
template <typename K>
class OrderedSet {
public:
    OrderedSet() = default;
    OrderedSet(std::initializer_list<K> items) {
        for (const K &k : items) insert(k);
    }

    qsizetype size() const { return _items.size(); }
    bool isEmpty() const { return _items.isEmpty(); }
    bool contains(const K &key) const { return _index.contains(key); }
    const QList<K> &values() const { return _items; }

    bool insert(const K &key) {
        if (_index.contains(key)) return false;
        _index.insert(key);
        _items.append(key);
        return true;
    }
    bool remove(const K &key) {
        if (!_index.remove(key)) return false;
        _items.removeOne(key);
        return true;
    }

    typename QList<K>::const_iterator begin() const { return _items.cbegin(); }
    typename QList<K>::const_iterator end() const { return _items.cend(); }

    friend bool operator==(const OrderedSet &a, const OrderedSet &b) {
        return a._items == b._items;
    }

private:
    QList<K> _items;
    QSet<K> _index;
};

} // namespace tessaly
