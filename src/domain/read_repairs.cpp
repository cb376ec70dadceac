/*
 * Collects the notes of a tolerant read: every note is counted, only the first kNamedMax are also
 * named with their place, and summary joins those names and then says how many more there were.
 */
#include "domain/read_repairs.h"

namespace tessaly {

void ReadRepairs::note(std::string_view field, std::string_view what) {
    ++m_count;
    if (m_named.size() >= kNamedMax) return;
    QString place;
    if (m_list != nullptr) {
        // After enter("games", 3), note("status", what) names "games[3].status: what"; with an
        // empty field the dot is left out.
        place = QString::fromLatin1(m_list) + u'[' + QString::number(m_index) + u']';
        if (!field.empty()) place += u'.';
    }
    place += QString::fromUtf8(field.data(), qsizetype(field.size()));
    m_named.append(place + QStringLiteral(": ") +
                   QString::fromUtf8(what.data(), qsizetype(what.size())));
}

QString ReadRepairs::summary() const {
    QString text = m_named.join(QStringLiteral("; "));
    const qint64 more = m_count - m_named.size();
    if (more > 0) text += QStringLiteral("; e mais ") + QString::number(more);
    return text;
}

} // namespace tessaly
