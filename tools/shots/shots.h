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
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::shots {

// How a round waits for its screens: pictures give each one a moment of wall time more, as
// a person would see it; a check of the screens waits only for the event it needs.
enum class ShotsPace { pictures, check };

inline ShotsPace &shotsPace() {
    static ShotsPace pace = ShotsPace::pictures;
    return pace;
}

inline void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    if (shotsPace() == ShotsPace::pictures) QTest::qWait(30);
    QApplication::processEvents();
}

// Waits for the dialog just asked for: a picture gives its entrance a quarter of a second; a
// check waits until the window holds an open dialog.
inline void awaitDialog(const AppWindow &window) {
    if (shotsPace() == ShotsPace::pictures) {
        QTest::qWait(250);
        return;
    }
    if (!QTest::qWaitFor([&] { return window.hasOpenModal(); }, 5000))
        qWarning() << "shots: no dialog opened";
    settle();
}

// One window size and theme, and where its pictures go; or, with a check, what is done with
// each screen instead of its picture.
class Shooter {
public:
    using Check = std::function<void(QWidget *window, const QString &name)>;

    Shooter(QString dir, QString filter, AppThemePreset preset, QSize size)
        : m_dir(std::move(dir)), m_filter(std::move(filter)), m_preset(preset), m_size(size) {}
    // With `openedAt`, each screen is built in a window of that size, which is brought to
    // `size` for the check and back afterwards: the screen has to lay itself out again. With
    // `only`, only the screens of those names are built as far as they need and checked.
    Shooter(Check check, AppThemePreset preset, QSize size,
            std::optional<QSize> openedAt = std::nullopt, QStringList only = {})
        : m_preset(preset), m_size(size), m_check(std::move(check)), m_openedAt(openedAt),
          m_only(std::move(only)) {}

    bool wants(const QString &name) const {
        if (!m_only.isEmpty()) return m_only.contains(name);
        return m_filter.isEmpty() || name.contains(m_filter);
    }
    // Whether any picture named from `prefix` may be wanted: a filter naming one picture of
    // the set ("names-entry") keeps the set's shared set-up.
    bool wantsSet(const QString &prefix) const {
        if (!m_only.isEmpty())
            return std::any_of(m_only.cbegin(), m_only.cend(),
                               [&](const QString &name) { return name.startsWith(prefix); });
        return wants(prefix) || m_filter.startsWith(prefix);
    }

    std::unique_ptr<AppWindow> window(QWidget *firstPage) const {
        auto window = std::make_unique<AppWindow>();
        window->setThemePreset(m_preset);
        window->resize(m_openedAt.value_or(m_size));
        window->setFirstPage(firstPage);
        window->show();
        settle();
        return window;
    }

    void save(QWidget *window, const QString &name) {
        if (!wants(name)) return;
        settle();
        if (m_check) {
            check(window, name);
            return;
        }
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
        if (!wants(name) || m_check) return;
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
    // A check looks at layouts and texts, which do not wait for the backdrops' pictures.
    void check(QWidget *window, const QString &name) {
        if (m_openedAt) {
            window->resize(m_size);
            settle();
        }
        m_check(window, name);
        if (m_openedAt) {
            window->resize(*m_openedAt);
            settle();
        }
        ++m_written;
    }

    QString m_dir;
    QString m_filter;
    AppThemePreset m_preset;
    QSize m_size;
    Check m_check;
    std::optional<QSize> m_openedAt;
    QStringList m_only;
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
    awaitDialog(window);
    shots.save(&window, name);
    closeModals(window);
}

// While it lives, the messages starting with one of `prefixes` (the failures a picture stages
// on purpose) are dropped; every other message goes where it went before.
class QuietStagedFailures {
public:
    explicit QuietStagedFailures(QStringList prefixes) {
        s_prefixes = std::move(prefixes);
        s_passedOn = qInstallMessageHandler(&QuietStagedFailures::handle);
    }
    ~QuietStagedFailures() {
        qInstallMessageHandler(s_passedOn);
        s_passedOn = nullptr;
        s_prefixes.clear();
    }
    QuietStagedFailures(const QuietStagedFailures &) = delete;
    QuietStagedFailures &operator=(const QuietStagedFailures &) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext &where, const QString &text) {
        for (const QString &prefix : std::as_const(s_prefixes))
            if (text.startsWith(prefix)) return;
        if (s_passedOn) s_passedOn(type, where, text);
    }
    static inline QtMessageHandler s_passedOn = nullptr;
    static inline QStringList s_prefixes;
};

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

// Every screen and dialog above, in the order the pictures take them.
void shootEveryScreen(Shooter &shots, AppContext &context);

} // namespace tessaly::shots
