// The user's settings kept in the state: scouting statistics, report metrics, language,
// theme and haptic feedback. Values are stored as given; their readers decide what an
// unknown one means.
#include "core/app_state/app_state_notifier.h"

namespace tessaly {
namespace {

QStringList namesOf(const QList<StatKey> &metrics) {
    QStringList names;
    for (StatKey k : metrics) {
        const QString name = statKeyName(k);
        if (!names.contains(name)) names.append(name);
    }
    return names;
}

} // namespace

void AppStateNotifier::setStatPreferences(QStringList playerStats, QStringList quarterStats) {
    AppState s = m_state;
    s.enabledPlayerStats = std::move(playerStats);
    s.enabledQuarterStats = std::move(quarterStats);
    publish(std::move(s));
}

void AppStateNotifier::setReportTeamMetrics(const QList<StatKey> &metrics) {
    AppState s = m_state;
    s.enabledReportTeamMetrics = namesOf(metrics);
    publish(std::move(s));
}

void AppStateNotifier::setReportPlayerMetrics(const QList<StatKey> &metrics) {
    AppState s = m_state;
    s.enabledReportPlayerMetrics = namesOf(metrics);
    publish(std::move(s));
}

void AppStateNotifier::setLocaleCode(std::optional<QString> code) {
    AppState s = m_state;
    if (code) s.localeCode = std::move(code);
    publish(std::move(s));
}

void AppStateNotifier::setThemePreset(QString presetName) {
    AppState s = m_state;
    s.themePreset = std::move(presetName);
    publish(std::move(s));
}

void AppStateNotifier::setScoutHapticsEnabled(bool enabled) {
    AppState s = m_state;
    s.scoutHapticsEnabled = enabled;
    publish(std::move(s));
}

} // namespace tessaly
