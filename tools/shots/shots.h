#pragma once

// The picture taker shared by every area's pictures: one window size and theme at a time.
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_tokens.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/user_feedback.h"

#include <QApplication>
#include <QDebug>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace tessaly::shots {

inline void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    QTest::qWait(30);
    QApplication::processEvents();
}

// One window size and theme, and where its pictures go.
class Shooter {
public:
    Shooter(QString dir, QString filter, AppThemePreset preset, QSize size)
        : m_dir(std::move(dir)), m_filter(std::move(filter)), m_preset(preset), m_size(size) {}

    bool wants(const QString &name) const { return m_filter.isEmpty() || name.contains(m_filter); }
    // Whether any picture named from `prefix` may be wanted: a filter naming one picture of
    // the set ("names-entry") keeps the set's shared set-up.
    bool wantsSet(const QString &prefix) const {
        return wants(prefix) || m_filter.startsWith(prefix);
    }

    std::unique_ptr<AppWindow> window(QWidget *firstPage) const {
        auto window = std::make_unique<AppWindow>();
        window->setThemePreset(m_preset);
        window->resize(m_size);
        window->setFirstPage(firstPage);
        window->show();
        settle();
        return window;
    }

    void save(QWidget *window, const QString &name) {
        if (!wants(name)) return;
        settle();
        // Backdrops are composed on a worker: wait for the finished pictures.
        const bool composed = QTest::qWaitFor(
            [window] {
                for (const ScreenBackground *bg : window->findChildren<ScreenBackground *>())
                    if (bg->isVisible() && !bg->isComposed()) return false;
                return true;
            },
            5000);
        if (!composed) qWarning() << "shots: a backdrop was still being composed for" << name;
        settle();
        const QString path = QStringLiteral("%1/%2-%3-%4x%5.png")
                                 .arg(m_dir, name, appThemePresetName(m_preset))
                                 .arg(m_size.width())
                                 .arg(m_size.height());
        if (!window->grab().save(path)) {
            std::fprintf(stderr, "shots: cannot write %s\n", qPrintable(path));
            ++m_failures;
        }
        ++m_written;
    }

    void saveImage(const QImage &image, const QString &name) {
        if (!wants(name)) return;
        const QString path = QStringLiteral("%1/%2-%3-%4x%5.png")
                                 .arg(m_dir, name, appThemePresetName(m_preset))
                                 .arg(m_size.width())
                                 .arg(m_size.height());
        if (!image.save(path)) ++m_failures;
        ++m_written;
    }

    QSize size() const { return m_size; }
    AppThemePreset preset() const { return m_preset; }
    int written() const { return m_written; }
    int failures() const { return m_failures; }

private:
    QString m_dir;
    QString m_filter;
    AppThemePreset m_preset;
    QSize m_size;
    int m_written = 0;
    int m_failures = 0;
};

// Takes away a toast left by the last picture, so that it does not cover the next ones.
inline void dismissToast(AppWindow &window) {
    if (AppToast *toast = currentAppToast(&window)) toast->hideToast();
    const bool gone = QTest::qWaitFor(
        [&] {
            for (const AppToast *t : window.findChildren<AppToast *>())
                if (t->isVisible()) return false;
            return true;
        },
        2000);
    if (!gone) qWarning() << "shots: a toast did not go away";
    settle();
}

inline void closeModals(AppWindow &window) {
    for (AppModalRoute *route : window.openModals()) route->dismiss();
    if (!QTest::qWaitFor([&] { return !window.hasOpenModal(); }, 2000))
        qWarning() << "shots: a dialog did not close";
    dismissToast(window);
}

// A dialog that `open` brings up over the window, pictured once its entrance has ended, then
// closed.
inline void shootDialog(Shooter &shots, AppWindow &window, const QString &name,
                        const std::function<void()> &open) {
    if (!shots.wants(name)) return;
    open();
    QTest::qWait(250);
    shots.save(&window, name);
    closeModals(window);
}

// Empties the round's data folder of teams, athletes and games, so an area's pictures start
// from what it builds itself.
inline void clearData(AppStateNotifier &n) {
    AppState empty = n.state();
    empty.teams.clear();
    empty.players.clear();
    empty.games.clear();
    empty.selectedTeamId.reset();
    n.publish(empty);
}

// Each area's pictures; every one starts from its own fresh data folder where it needs data,
// or empties the round's folder first.
void shootReports(Shooter &shots);
void shootGame(Shooter &shots, AppContext &context);
void shootTrainingEntry(Shooter &shots, AppContext &context);
void shootFolderTaken(Shooter &shots);
void shootNames(Shooter &shots);

} // namespace tessaly::shots
