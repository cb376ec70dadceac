#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <string_view>

namespace tessaly {

// What a tolerant reading dropped or changed on its way from stored text to records: a value
// read in another form, a field emptied, a record left out. A reading that notes nothing
// gives back exactly what the text said, so writing it again loses nothing; one that notes
// something must keep the original text before it is written over.
class ReadRepairs {
public:
    // The first of them are named for the log; the rest are only counted.
    static constexpr qsizetype kNamedMax = 20;

    qint64 count() const { return m_count; }
    bool any() const { return m_count > 0; }
    const QStringList &named() const { return m_named; }
    // The named ones, then how many more, on one line.
    QString summary() const;

    // The element of a list that the following notes are about (its key and place).
    void enter(const char *list, qint64 index) {
        m_list = list;
        m_index = index;
    }
    void leave() {
        m_list = nullptr;
        m_index = -1;
    }
    // `field` is the key within the current element (or the top-level key when none).
    void note(std::string_view field, std::string_view what);

private:
    qint64 m_count = 0;
    QStringList m_named;
    const char *m_list = nullptr;
    qint64 m_index = -1;
};

// Notes through a pointer that may be null (readers that serve other callers pass none).
inline void noteRepair(ReadRepairs *repairs, std::string_view field, std::string_view what) {
    if (repairs != nullptr) repairs->note(field, what);
}

} // namespace tessaly
