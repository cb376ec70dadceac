/*
 * Builds the settings page once, then re-renders only the parts that follow the application state.
 * The constructor puts a shell bar over a fading, scrollable, centred column of section cards
 * whose rows come from settings::settingsSections(). buildRow wires each row's tap to a state
 * operation, a toast, a legal dialog or one of the account coroutines, and records the rows that
 * later renders update. render runs at construction and on each stateChanged signal, and sets the
 * theme marks, haptics toggle, e-mail row and version title. Theme-change events and showing the
 * page refresh the theme previews, the back button and the localized titles.
 */
#include "presentation/settings/settings_screen.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "core/update/update_check.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fade_up.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_nav.h"
#include "presentation/kit/app_shell_bar.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_theme_change.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/settings/logic/settings_logic.h"
#include "presentation/settings/settings_widgets.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly {

using settings::RowColor;
using settings::SectionCard;
using settings::SettingsRow;

namespace {

// Beyond this width the column stops growing and stays centred.
constexpr int kSettingsMaxWidth = 1280;

// Keeps the page's column centred and no wider than the content limit. The centre is the
// scroll area's, not its viewport's: the shell bar above centres over the whole width, so
// centring beside the scroll bar would set the column a few pixels off the bar's buttons.
class CentredColumn final : public QWidget {
public:
    // The column is capped at the limit; the row layout gives it whatever width the margins leave.
    explicit CentredColumn(QWidget *column) {
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(0, 0, 0, 0);
        column->setMaximumWidth(kSettingsMaxWidth);
        m_row->addWidget(column, 1);
    }

protected:
    // Example: scroll area 1600 wide, this widget 1588 beside a 12-pixel scroll bar. left =
    // (1600-1280)/2 = 160, columnWidth = min(1280, 1428) = 1280, right = 1588-160-1280 = 148, so
    // the column centres on the area's 800. At 1000 wide, left is max(0,-140) = 0 and the column
    // fills the width.
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        const QScrollArea *area = nullptr;
        // Walks up to the nearest scroll area ancestor; with none, the widget's own width is used.
        for (QWidget *w = parentWidget(); w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea *>(w);
        const int full = area ? area->width() : width();
        const int left = std::max(0, (full - kSettingsMaxWidth) / 2);
        const int columnWidth = std::min(kSettingsMaxWidth, width() - left);
        const int right = std::max(0, width() - left - columnWidth);
        // Margins are set only when they change, so a resize does not relayout needlessly.
        if (m_row->contentsMargins() != QMargins(left, 0, right, 0))
            m_row->setContentsMargins(left, 0, right, 0);
    }

private:
    QHBoxLayout *m_row = nullptr;
};

} // namespace

SettingsScreen::SettingsScreen(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context) {
    // Before the page joins a window there may be no localizations. The fallback title stands
    // until showEvent renames it.
    const AppLocalizations *l10n = appLocalizationsOf(this);
    const QString title = l10n ? l10n->settings() : QStringLiteral("Configurações");

    auto *page = new QWidget();
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(buildBar(title));
    // Stretch 1 gives the scroll area all the height under the bar.
    pageLayout->addWidget(new AppFadeUp(buildScroll(buildColumn(title)), 260, 10), 1);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new ScreenBackground(AppScreenBg::settings, page));

    // Connected with this as context, so the connection ends when the page is destroyed.
    connect(&m_context.state(), &AppStateNotifier::stateChanged, this,
            [this](const AppState &state) { render(state); });
    // Rows are built with placeholder trailing marks; this first render sets them from the current
    // state.
    render(m_context.state().state());
}

AppShellBar *SettingsScreen::buildBar(const QString &title) {
    // The bar's callbacks hold a guarded pointer, so a callback that fires after the page is gone
    // does nothing.
    QPointer<SettingsScreen> self(this);
    m_bar = new AppShellBar(
        title, AppNavDest::settings,
        [self](AppNavDest dest) {
            if (self) requestAppNav(self, dest);
        },
        [self] {
            if (!self) return;
            if (AppWindow *window = AppWindow::of(self)) window->popPage();
        });
    return m_bar;
}

QWidget *SettingsScreen::buildColumn(const QString &title) {
    auto *column = new QWidget();
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(20, 22, 20, 32);
    list->setSpacing(0);
    m_pageTitle = new AppText(title, currentAppTheme().text(AppTextRole::headlineSmall));
    m_pageTitle->setObjectName(QStringLiteral("settingsPageTitle"));
    list->addWidget(m_pageTitle);
    list->addSpacing(18);
    for (const settings::SettingsSectionModel &section : settings::settingsSections()) {
        // m_sections is empty only before the first section, so the gap falls between sections.
        if (!m_sections.isEmpty()) list->addSpacing(22);
        list->addWidget(new settings::SectionHeader(section.icon, section.title));
        list->addSpacing(10);
        auto *card = new SectionCard();
        list->addWidget(card);
        // Recorded so visibleRowsOf can find the card by title.
        m_sections.append({section.title, card});
        for (const settings::SettingsRowModel &model : section.rows) card->addRow(buildRow(model));
        // render dereferences the account card and the haptics, e-mail and version rows without
        // checks. The sections must therefore include a "Conta" section and those rows.
        if (section.title == QStringLiteral("Conta")) m_accountCard = card;
    }
    list->addStretch(1);
    return column;
}

SettingsRow *SettingsScreen::buildRow(const settings::SettingsRowModel &model) {
    using settings::SettingsAction;
    QPointer<SettingsScreen> self(this);
    SettingsRow::RowLook look;
    look.icon = model.icon;
    look.title = model.title;
    look.subtitle = model.subtitle;
    look.danger = model.danger;
    // A factory, since each row needs its own icon widget.
    const auto chevron = [&model] {
        return new AppIcon(glyph::chevronRight, 20,
                           model.danger ? AppColor::danger : AppColor::textMuted);
    };
    switch (model.action) {
    case SettingsAction::pickTheme:
        // A placeholder; renderThemeRows sets the real mark.
        look.trailing = new AppIcon(glyph::radioUnchecked, 20, AppColor::textMuted);
        // The preset is captured by value because model does not outlive buildRow.
        look.onTap = [self, preset = model.preset] {
            if (!self) return;
            self->m_context.state().setThemePreset(appThemePresetName(preset));
            // The whole window takes the new look at once, not at the root's next rebuild.
            if (AppWindow *window = AppWindow::of(self)) window->setThemePreset(preset);
        };
        break;
    case SettingsAction::toggleHaptics:
        // A placeholder; render sets the glyph from the state.
        look.trailing = new AppIcon(glyph::toggleOn, 24, AppColor::accent);
        look.onTap = [self] {
            if (!self) return;
            AppStateNotifier &state = self->m_context.state();
            // Toggles from the state's value, not from the row's checked state.
            state.setScoutHapticsEnabled(!state.state().scoutHapticsEnabled);
        };
        break;
    case SettingsAction::language:
        look.trailing = chevron();
        look.onTap = [self] {
            if (self) showAppToast(self, QStringLiteral("Só português por enquanto."));
        };
        break;
    // These rows get no tap, so SettingsRow leaves them without focus or mouse input; render
    // supplies their titles.
    case SettingsAction::accountEmail:
    case SettingsAction::version:
        break;
    case SettingsAction::changePassword:
        look.trailing = chevron();
        look.onTap = [self] {
            // The coroutine runs without the tap waiting for it; the string names the action to
            // fireAndForget.
            if (self) fireAndForget(self->_changePassword(), QStringLiteral("trocar a senha"));
        };
        break;
    case SettingsAction::disconnect:
        look.trailing = chevron();
        look.onTap = [self] {
            if (self) fireAndForget(self->_disconnect(), QStringLiteral("desconectar"));
        };
        break;
    case SettingsAction::deleteAccount:
        look.trailing = chevron();
        look.onTap = [self] {
            if (self)
                fireAndForget(self->_confirmDeleteAccount(), QStringLiteral("excluir a conta"));
        };
        break;
    case SettingsAction::privacy:
    case SettingsAction::terms: {
        // Privacy and terms share one case. The flag picks the text, and the row's title becomes
        // the dialog's title.
        const bool privacy = model.action == SettingsAction::privacy;
        look.trailing = chevron();
        look.onTap = [self, privacy, title = model.title] {
            if (self)
                self->showLegalDialog(
                    privacy ? settings::privacyPolicyText() : settings::termsOfUseText(), title);
        };
        break;
    }
    }
    auto *row = new SettingsRow(std::move(look));
    // A second switch runs because the row exists only now. It records the rows that render
    // updates.
    switch (model.action) {
    case SettingsAction::pickTheme:
        m_themeRows.append({model.preset, row});
        break;
    case SettingsAction::toggleHaptics:
        m_hapticsRow = row;
        // render keeps its checked state equal to scoutHapticsEnabled.
        m_hapticsRow->setCheckable(true);
        break;
    case SettingsAction::accountEmail:
        m_emailRow = row;
        break;
    case SettingsAction::version:
        m_versionRow = row;
        break;
    default:
        break;
    }
    return row;
}

QWidget *SettingsScreen::buildScroll(QWidget *column) {
    return new AppScrollArea(new CentredColumn(column));
}

void SettingsScreen::render(const AppState &state) {
    renderThemeRows(state);

    const bool haptics = state.scoutHapticsEnabled;
    // Casts the trailing widget to the AppIcon that buildRow made; a null trailing skips the glyph
    // update.
    if (auto *mark = static_cast<AppIcon *>(m_hapticsRow->trailing())) {
        mark->setGlyph(haptics ? glyph::toggleOn : glyph::toggleOff);
        mark->setColorRole(haptics ? AppColor::accent : AppColor::textMuted);
    }
    m_hapticsRow->setChecked(haptics);

    // An empty address counts as none. The row is then hidden and keeps its previous title.
    const bool hasEmail = state.accountEmail && !state.accountEmail->isEmpty();
    if (hasEmail) m_emailRow->setTitle(*state.accountEmail);
    // Goes through the card so the dividers follow the row's visibility.
    m_accountCard->setRowVisible(m_emailRow, hasEmail);

    m_versionRow->setTitle(settings::versionTitle(loadAppVersion()));
}

// Marks the current preset's row with a check and the others with an empty radio. The preview
// colours are recomputed for the dark or light theme in use.
void SettingsScreen::renderThemeRows(const AppState &state) {
    const AppThemePreset current = settings::currentPresetOf(state);
    const bool darkInUse = AppTokensOf::theme().dark;
    for (const auto &[preset, row] : m_themeRows) {
        row->setIconColors(
            RowColor{std::nullopt, settings::themePreviewColor(preset, darkInUse)},
            RowColor{std::nullopt, settings::themePreviewBackground(preset, darkInUse)});
        auto *mark = static_cast<AppIcon *>(row->trailing());
        const bool selected = preset == current;
        mark->setGlyph(selected ? glyph::checkCircle : glyph::radioUnchecked);
        mark->setColorRole(selected ? AppColor::accent : AppColor::textMuted);
        // The description is cleared on rows that are not selected.
        row->setAccessibleDescription(selected ? QStringLiteral("Selecionado") : QString());
    }
}

bool SettingsScreen::event(QEvent *event) {
    // The preview colours depend on whether the theme in use is dark.
    if (event->type() == appThemeChangeEvent()) renderThemeRows(m_context.state().state());
    return QWidget::event(event);
}

void SettingsScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The back action exists only when there is a page to go back to.
    const AppWindow *window = AppWindow::of(this);
    // Example: with pages [home, settings] the count is 2 and the first page is home, so back
    // shows. With settings as the only or first page it hides.
    const bool canGoBack = window && window->pageCount() > 1 && window->firstPage() != this;
    if (m_bar->backButton()) m_bar->backButton()->setVisible(canGoBack);
    // The page is built before it joins a window, whose language names it.
    if (const AppLocalizations *l10n = appLocalizationsOf(this)) {
        m_bar->setTitle(l10n->settings());
        m_pageTitle->setText(l10n->settings());
    }
}

SettingsRow *SettingsScreen::rowTitled(const QString &title) const {
    // Returns the first match among all descendants. The e-mail and version rows match by their
    // current shown text.
    for (SettingsRow *row : findChildren<SettingsRow *>())
        if (row->title() == title) return row;
    return nullptr;
}

QList<SettingsRow *> SettingsScreen::visibleRowsOf(const QString &sectionTitle) const {
    // An unknown title yields an empty list.
    for (const auto &[name, card] : m_sections)
        if (name == sectionTitle) return card->visibleRows();
    return {};
}

void SettingsScreen::showLegalDialog(const QString &text, const QString &title) {
    const QWidget *screen = this;
    // The builder captures the text and title by value; it runs when the modal is built.
    auto builder = [text, title, screen](const AppModal<bool> &modal) -> QWidget * {
        // The text's scroll area takes 16 more beside it, and fills the dialog's least room
        // in a narrow window.
        const auto bodyWidth = [](double windowWidth) {
            // The body is never narrower than leastModalBodyWidth() minus 16, so body plus the
            // scroll's extra 16 fills at least the dialog's least width.
            return std::max(int(settings::settingsModalBodyWidth(windowWidth, 520)),
                            leastModalBodyWidth() - 16);
        };
        auto *dialog = new AppAlertDialog();
        auto *heading =
            new AppModalTitle(title, QStringLiteral("Última atualização: Março de 2026"),
                              [modal] { modal.dismiss(); });
        followWindowWidth(heading, screen, bodyWidth);
        dialog->setTitle(heading);
        // Line breaks of the text are hard breaks inside one paragraph of the layout.
        QString laidOut = text;
        laidOut.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
        auto *body = new AppText(
            laidOut,
            currentAppTheme().text(AppTextRole::bodyMedium).withSize(13).withLineHeight(1.75),
            AppColor::textMuted);
        body->setObjectName(QStringLiteral("legalText"));
        followWindowWidth(body, screen, bodyWidth);
        auto *scroll = new AppScrollArea(body);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Text taller than 300 scrolls inside the dialog.
        scroll->setMaximumHeight(300);
        followWindowWidth(scroll, screen,
                          [bodyWidth](double windowWidth) { return bodyWidth(windowWidth) + 16; });
        dialog->setContent(scroll, QMargins(22, 0, 22, 20), false);
        auto *close = new AppFilledButton(QStringLiteral("Fechar"));
        // Both Close and the title's dismiss end the modal. The result is not read.
        close->setOnTap([modal] { modal.close(true); });
        dialog->addAction(close);
        return dialog;
    };
    // Not awaited; the method returns while the dialog is open.
    showAppModal<bool>(this, builder, true);
}

} // namespace tessaly
