#pragma once

#include <QtGlobal>

namespace tessaly {

// The walking half of a forward iterator over a container read by position: the container's
// own iterator (Derived) says what a position holds, this base steps and compares positions.
template <typename Derived, typename Container>
class PositionIterator {
public:
    using difference_type = qsizetype;

    Derived &operator++() {
        ++m_index;
        return static_cast<Derived &>(*this);
    }
    Derived operator++(int) {
        Derived old = static_cast<const Derived &>(*this);
        ++m_index;
        return old;
    }
    friend bool operator==(const Derived &a, const Derived &b) {
        return static_cast<const PositionIterator &>(a).m_index ==
               static_cast<const PositionIterator &>(b).m_index;
    }

protected:
    PositionIterator() = default;
    PositionIterator(const Container *container, qsizetype index)
        : m_container(container), m_index(index) {}

    const Container *m_container = nullptr;
    qsizetype m_index = 0;
};

} // namespace tessaly
