#include "presentation/settings/settings_screen.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/update/update_check.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_fade_up.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_nav.h"
#include "presentation/kit/app_shell_bar.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/settings/logic/settings_logic.h"
#include "presentation/settings/settings_widgets.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly {

using settings::RowColor;
using settings::SectionCard;
using settings::SectionHeader;
using settings::SettingsRow;

namespace {

constexpr char32_t kChevron = 58828;
constexpr char32_t kMarkOn = 61630;
constexpr char32_t kMarkOff = 59446;
constexpr char32_t kSwitchOn = 59894;
constexpr char32_t kSwitchOff = 59893;
constexpr int kMaxContentWidth = 1280;

QString themeTitle(AppThemePreset preset) {
    switch (preset) {
    case AppThemePreset::darkBlue:
        return QStringLiteral("Escuro Azul");
    case AppThemePreset::darkPurple:
        return QStringLiteral("Escuro Roxo");
    case AppThemePreset::lightClean:
        return QStringLiteral("Claro Limpo");
    case AppThemePreset::lightWarm:
        return QStringLiteral("Claro Quente");
    }
    return {};
}

char32_t themeIcon(AppThemePreset preset) {
    switch (preset) {
    case AppThemePreset::darkBlue:
        return 58652;
    case AppThemePreset::darkPurple:
        return 61501;
    case AppThemePreset::lightClean:
        return 58648;
    case AppThemePreset::lightWarm:
        return 58416;
    }
    return 58652;
}

QString themeSubtitle(AppThemePreset preset) {
    return isDarkPreset(preset) ? QStringLiteral("Ideal para ginásio e jogo à noite")
                                : QStringLiteral("Melhor sob luz forte e para imprimir");
}

// Keeps the page's column centred and no wider than the content limit.
class CentredColumn final : public QWidget {
public:
    explicit CentredColumn(QWidget *column) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(0);
        column->setMaximumWidth(kMaxContentWidth);
        row->addWidget(column, 1);
        row->addStretch(0);
    }
};

} // namespace

SettingsScreen::SettingsScreen(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context) {
    QPointer<SettingsScreen> self(this);
    const AppLocalizations *l10n = appLocalizationsOf(this);
    const QString title = l10n ? l10n->settings() : QStringLiteral("Configurações");

    auto *page = new QWidget();
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    m_bar = new AppShellBar(
        title, AppNavDest::settings,
        [self](AppNavDest dest) {
            if (self) requestAppNav(self, dest);
        },
        [self] {
            if (!self) return;
            if (AppWindow *window = AppWindow::of(self)) window->popPage();
        });
    pageLayout->addWidget(m_bar);

    auto *column = new QWidget();
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(20, 22, 20, 32);
    list->setSpacing(0);
    m_pageTitle = new AppText(title, currentAppTheme().text(AppTextRole::headlineSmall));
    list->addWidget(m_pageTitle);
    list->addSpacing(18);

    const auto addSection = [&](char32_t icon, const QString &sectionTitle) {
        if (!m_sections.isEmpty()) list->addSpacing(22);
        list->addWidget(new SectionHeader(icon, sectionTitle));
        list->addSpacing(10);
        auto *card = new SectionCard();
        list->addWidget(card);
        m_sections.append({sectionTitle, card});
        return card;
    };
    const auto chevron = [](bool danger = false) {
        auto *icon = new AppIcon(kChevron, 20, danger ? AppColor::danger : AppColor::textMuted);
        return icon;
    };

    // Appearance: one row per preset, in the enumeration's order.
    SectionCard *appearance = addSection(58378, QStringLiteral("Aparência"));
    for (AppThemePreset preset : kAllAppThemePresets) {
        SettingsRow::RowLook look;
        look.icon = themeIcon(preset);
        look.title = themeTitle(preset);
        look.subtitle = themeSubtitle(preset);
        look.trailing = new AppIcon(kMarkOff, 20, AppColor::textMuted);
        look.onTap = [self, preset] {
            if (!self) return;
            self->m_context.state().setThemePreset(appThemePresetName(preset));
            // The whole window takes the new look at once, not at the root's next rebuild.
            if (AppWindow *window = AppWindow::of(self)) window->setThemePreset(preset);
        };
        auto *row = new SettingsRow(std::move(look));
        appearance->addRow(row);
        m_themeRows.append({preset, row});
    }

    SectionCard *scout = addSection(59942, QStringLiteral("Scout ao vivo"));
    {
        SettingsRow::RowLook look;
        look.icon = 62155;
        look.title = QStringLiteral("Vibrar ao marcar");
        look.subtitle = QStringLiteral("Confirmação no toque, sem olhar a tela");
        look.trailing = new AppIcon(kSwitchOn, 24, AppColor::accent);
        look.onTap = [self] {
            if (!self) return;
            AppStateNotifier &state = self->m_context.state();
            state.setScoutHapticsEnabled(!state.state().scoutHapticsEnabled);
        };
        m_hapticsRow = new SettingsRow(std::move(look));
        m_hapticsRow->setCheckable(true);
        scout->addRow(m_hapticsRow);
    }

    SectionCard *language = addSection(59618, QStringLiteral("Idioma"));
    {
        SettingsRow::RowLook look;
        look.icon = 59911;
        look.title = QStringLiteral("Português (Brasil)");
        look.subtitle = QStringLiteral("Outros idiomas em breve");
        look.trailing = chevron();
        look.onTap = [self] {
            if (self) showAppToast(self, QStringLiteral("Só português por enquanto."));
        };
        language->addRow(new SettingsRow(std::move(look)));
    }

    m_accountCard = addSection(61651, QStringLiteral("Conta"));
    {
        SettingsRow::RowLook email;
        email.icon = 57689;
        email.title = QString();
        m_emailRow = new SettingsRow(std::move(email));
        m_accountCard->addRow(m_emailRow);

        SettingsRow::RowLook password;
        password.icon = 61506;
        password.title = QStringLiteral("Trocar senha");
        password.subtitle = QStringLiteral("Você sai das outras sessões ao salvar");
        password.trailing = chevron();
        password.onTap = [self] {
            if (self) fireAndForget(self->_changePassword(), QStringLiteral("trocar a senha"));
        };
        m_accountCard->addRow(new SettingsRow(std::move(password)));

        SettingsRow::RowLook logout;
        logout.icon = 59834;
        logout.title = QStringLiteral("Desconectar");
        logout.subtitle = QStringLiteral("Volta para a tela de login");
        logout.trailing = chevron();
        logout.onTap = [self] {
            if (self) fireAndForget(self->_disconnect(), QStringLiteral("desconectar"));
        };
        m_accountCard->addRow(new SettingsRow(std::move(logout)));

        SettingsRow::RowLook remove;
        remove.icon = 59691;
        remove.title = QStringLiteral("Excluir conta");
        remove.subtitle = QStringLiteral("Apaga times, jogos e estatísticas da conta");
        remove.trailing = chevron(true);
        remove.danger = true;
        remove.onTap = [self] {
            if (self)
                fireAndForget(self->_confirmDeleteAccount(), QStringLiteral("excluir a conta"));
        };
        m_accountCard->addRow(new SettingsRow(std::move(remove)));
    }

    SectionCard *about = addSection(59534, QStringLiteral("Sobre"));
    {
        SettingsRow::RowLook version;
        version.icon = 59942;
        version.title = settings::versionTitle(QStringLiteral("0.3.1"));
        version.subtitle = QStringLiteral("Windows, Android e Web");
        m_versionRow = new SettingsRow(std::move(version));
        about->addRow(m_versionRow);

        SettingsRow::RowLook privacy;
        privacy.icon = 59872;
        privacy.title = QStringLiteral("Política de privacidade");
        privacy.subtitle = QStringLiteral("Como seus dados são usados");
        privacy.trailing = chevron();
        privacy.onTap = [self] {
            if (self)
                self->showLegalDialog(settings::privacyPolicyText(),
                                      QStringLiteral("Política de privacidade"));
        };
        about->addRow(new SettingsRow(std::move(privacy)));

        SettingsRow::RowLook terms;
        terms.icon = 59507;
        terms.title = QStringLiteral("Termos de uso");
        terms.subtitle = QStringLiteral("As regras para usar o serviço");
        terms.trailing = chevron();
        terms.onTap = [self] {
            if (self)
                self->showLegalDialog(settings::termsOfUseText(), QStringLiteral("Termos de uso"));
        };
        about->addRow(new SettingsRow(std::move(terms)));
    }
    list->addStretch(1);

    auto *scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    auto *centred = new CentredColumn(column);
    centred->setAutoFillBackground(false);
    scroll->setWidget(centred);
    pageLayout->addWidget(new AppFadeUp(scroll, 260, 10), 1);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new ScreenBackground(AppScreenBg::settings, page));

    connect(&m_context.state(), &AppStateNotifier::stateChanged, this,
            [this](const AppState &state) { render(state); });
    // The preview colours depend on whether the theme in use is dark.
    connect(AppThemeNotifier::instance(), &AppThemeNotifier::themeChanged, this,
            [this] { renderThemeRows(m_context.state().state()); });
    render(m_context.state().state());
}

void SettingsScreen::render(const AppState &state) {
    renderThemeRows(state);

    const bool haptics = state.scoutHapticsEnabled;
    if (auto *mark = static_cast<AppIcon *>(m_hapticsRow->trailing())) {
        mark->setGlyph(haptics ? kSwitchOn : kSwitchOff);
        mark->setColorRole(haptics ? AppColor::accent : AppColor::textMuted);
    }
    m_hapticsRow->setChecked(haptics);

    const bool hasEmail = state.accountEmail && !state.accountEmail->isEmpty();
    if (hasEmail) m_emailRow->setTitle(*state.accountEmail);
    m_accountCard->setRowVisible(m_emailRow, hasEmail);

    m_versionRow->setTitle(settings::versionTitle(loadAppVersion()));
}

void SettingsScreen::renderThemeRows(const AppState &state) {
    const AppThemePreset current = settings::currentPresetOf(state);
    const bool darkInUse = AppTokensOf::theme().dark;
    for (const auto &[preset, row] : m_themeRows) {
        row->setIconColors(
            RowColor{std::nullopt, settings::themePreviewColor(preset, darkInUse)},
            RowColor{std::nullopt, settings::themePreviewBackground(preset, darkInUse)});
        auto *mark = static_cast<AppIcon *>(row->trailing());
        const bool selected = preset == current;
        mark->setGlyph(selected ? kMarkOn : kMarkOff);
        mark->setColorRole(selected ? AppColor::accent : AppColor::textMuted);
        row->setAccessibleDescription(selected ? QStringLiteral("Selecionado") : QString());
    }
}

void SettingsScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The back action exists only when there is a page to go back to.
    const AppWindow *window = AppWindow::of(this);
    const bool canGoBack = window && window->pageCount() > 1 && window->firstPage() != this;
    if (m_bar->backButton()) m_bar->backButton()->setVisible(canGoBack);
    // The page is built before it joins a window, whose language names it.
    if (const AppLocalizations *l10n = appLocalizationsOf(this)) {
        m_bar->setTitle(l10n->settings());
        m_pageTitle->setText(l10n->settings());
    }
}

SettingsRow *SettingsScreen::rowTitled(const QString &title) const {
    for (SettingsRow *row : findChildren<SettingsRow *>())
        if (row->title() == title) return row;
    return nullptr;
}

QList<SettingsRow *> SettingsScreen::visibleRowsOf(const QString &sectionTitle) const {
    for (const auto &[name, card] : m_sections)
        if (name == sectionTitle) return card->visibleRows();
    return {};
}

void SettingsScreen::showLegalDialog(const QString &text, const QString &title) {
    const double width = settings::settingsModalBodyWidth(
        AppWindow::of(this) ? AppWindow::of(this)->width() : this->window()->width(), 520);
    auto builder = [text, title, width](const AppModal<bool> &modal) -> QWidget * {
        auto *dialog = new AppAlertDialog();
        auto *heading =
            new AppModalTitle(title, QStringLiteral("Última atualização: Março de 2026"),
                              [modal] { modal.dismiss(); });
        heading->setFixedWidth(int(width));
        dialog->setTitle(heading);
        // Line breaks of the text are hard breaks inside one paragraph of the layout.
        QString laidOut = text;
        laidOut.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
        auto *body = new AppText(
            laidOut,
            currentAppTheme().text(AppTextRole::bodyMedium).withSize(13).withLineHeight(1.75),
            AppColor::textMuted);
        body->setObjectName(QStringLiteral("legalText"));
        body->setFixedWidth(int(width));
        auto *scroll = new AppScrollArea(body);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setMaximumHeight(300);
        scroll->setFixedWidth(int(width) + 16);
        dialog->setContent(scroll, QMargins(22, 0, 22, 20), false);
        auto *close = new AppFilledButton(QStringLiteral("Fechar"));
        close->setOnTap([modal] { modal.close(true); });
        dialog->addAction(close);
        return dialog;
    };
    showAppModal<bool>(this, builder, true);
}

} // namespace tessaly
