#pragma once

#include "core/app_state/app_state.h"
#include "core/theme/app_tokens.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <utility>

namespace tessaly {

class AppContext;
class AppShellBar;
class AppText;

namespace settings {
class SectionCard;
class SettingsRow;
struct SettingsRowModel;
} // namespace settings

// The settings page: colour theme, haptic feedback of live scouting, language, account
// actions, version and the legal texts. The home screen pushes it as a full page:
//   AppWindow::of(this)->pushPage(new SettingsScreen(context));
// It shows the application state and changes it only through the notifier's operations.
class SettingsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(AppContext &context, QWidget *parent = nullptr);

    // The row with this title (the account e-mail and version rows by their shown text),
    // or none. For tests and for keyboard focus.
    settings::SettingsRow *rowTitled(const QString &title) const;
    // The rows of each section's card that are shown, by section title.
    QList<settings::SettingsRow *> visibleRowsOf(const QString &sectionTitle) const;
    AppShellBar *shellBar() const { return m_bar; }

private:
    // The pieces of the page, built once by the constructor.
    AppShellBar *buildBar(const QString &title);
    QWidget *buildColumn(const QString &title);
    settings::SettingsRow *buildRow(const settings::SettingsRowModel &model);
    QWidget *buildScroll(QWidget *column);

    void render(const AppState &state);
    void renderThemeRows(const AppState &state);
    void showLegalDialog(const QString &text, const QString &title);

    // The three account actions; each completes after its dialog and what follows it.
    QCoro::Task<> _changePassword();
    QCoro::Task<> _disconnect();
    QCoro::Task<> _confirmDeleteAccount();

    AppContext &m_context;
    AppShellBar *m_bar = nullptr;
    AppText *m_pageTitle = nullptr;
    QList<std::pair<AppThemePreset, settings::SettingsRow *>> m_themeRows;
    settings::SettingsRow *m_hapticsRow = nullptr;
    settings::SettingsRow *m_emailRow = nullptr;
    settings::SettingsRow *m_versionRow = nullptr;
    settings::SectionCard *m_accountCard = nullptr;
    QList<std::pair<QString, settings::SectionCard *>> m_sections;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
};

} // namespace tessaly
