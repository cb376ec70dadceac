/*
 * Implements the shared operation helpers: a wrapper that awaits a write-through call and swallows
 * any exception, normalisers for optional texts and name keys, and per-game point totals summed
 * over chunked event lists through one template.
 */
#include "core/app_state/operation_support.h"

namespace tessaly::ops {

QCoro::Task<> sendIgnoringFailure(QCoro::Task<> call) {
    try {
        co_await std::move(call);
    } catch (...) {}
}

std::optional<QString> trimmedOrNone(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    QString t = text->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

QString nameKey(const QString &name) { return name.trimmed().toLower(); }

namespace {
template <typename Records>
qint64 pointsOf(const Records &events, qint64 gameId) {
    qint64 total = 0;
    for (const auto &chunk : events.chunks())
        for (const auto &e : chunk)
            if (e.gameId == gameId) total += eventTypePoints(e.type);
    return total;
}
} // namespace

qint64 pointsOfGame(const ChunkedList<GameEvent> &events, qint64 gameId) {
    return pointsOf(events, gameId);
}
qint64 pointsOfGame(const ChunkedList<OpponentEvent> &events, qint64 gameId) {
    return pointsOf(events, gameId);
}

} // namespace tessaly::ops
