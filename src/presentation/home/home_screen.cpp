/*
 * HomeScreen shows one of four home views under a shell bar, inside a ScreenBackground, with a
 * sync banner placed by hand in a row above. Navigation from the bar or the window's pending
 * destination arrives in goTo(). goTo() either rebuilds the view through setView() and
 * buildView(), pushes a page onto the AppWindow, or runs the scout coroutine, which may first ask
 * through a modal. Every AppState change goes to render(), which refreshes the banner, its row and
 * the current view. The screen also holds the coroutine that opens the picture file dialog, and
 * writes picture bytes on a worker thread.
 */
#include "presentation/home/home_screen.h"

#include "presentation/home/report_training.h"
#include "presentation/settings/settings_screen.h"
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/theme/app_icons.h"
#include "core/utils/fire_and_forget.h"
#include "presentation/game/new_game_wizard_screen.h"
#include "presentation/home/home_views.h"
#include "presentation/home/logic/picture_store.h"
#include "presentation/home/report_pages.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fade_up.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_ink.h"
#include "presentation/kit/app_nav.h"
#include "presentation/kit/app_paint.h"
#include "presentation/kit/app_shell_bar.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/placeholder_page.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/team_picker_dialog.h"
#include "presentation/reports/team_report_screen.h"
#include "presentation/scout/scout_screen.h"
#include "presentation/standings/standings_tab.h"
#include "presentation/training/training_tab.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

#include <qcoro/qcorosignal.h>

namespace tessaly {

using namespace home;

namespace {

// Maps each view to the bar destination to highlight, with the dashboard's destination as the
// fallback for values outside the enum.
AppNavDest currentDestOf(HomeView view) {
    switch (view) {
    case HomeView::dashboard:
        return AppNavDest::home;
    case HomeView::teams:
        return AppNavDest::teams;
    case HomeView::standings:
        return AppNavDest::standings;
    case HomeView::training:
        return AppNavDest::training;
    }
    return AppNavDest::home;
}

// Maps each view to its backdrop, falling back to the home backdrop in the same way.
AppScreenBg backdropOf(HomeView view) {
    switch (view) {
    case HomeView::dashboard:
        return AppScreenBg::home;
    case HomeView::teams:
        return AppScreenBg::teams;
    case HomeView::standings:
        return AppScreenBg::standings;
    case HomeView::training:
        return AppScreenBg::training;
    }
    return AppScreenBg::home;
}

// The system's file-open dialog, shown without a nested loop, opened in the folder of the
// last picture chosen or else the user's pictures folder.
HomeScreen::PictureFilePicker systemPictureFilePicker() {
    // Shared by every call of the returned picker, so each dialog opens where the last accepted
    // choice was. The fallbacks are the last folder, then the pictures folder, then home.
    auto lastFolder = std::make_shared<QString>();
    return [lastFolder](QWidget *context) -> QCoro::Task<std::optional<QString>> {
        // The frame keeps its own handle: the lambda's captures may go before it resumes.
        const std::shared_ptr<QString> last = lastFolder;
        QString folder = *last;
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
        // The dialog is parented to the context's window, or has no parent. If the dialog is
        // destroyed while it is awaited, the QPointer turns null and the picker returns no choice.
        QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : nullptr);
        // The dialog is read after `finished` has been delivered, which QCoro does through
        // the event loop: deleting it on close would free it first and lose the choice.
        const auto discard = qScopeGuard([dialog] {
            if (dialog) dialog->deleteLater();
        });
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(QStringLiteral("Imagens (*.bmp *.gif *.jpeg *.jpg *.png *.webp)"));
        dialog->setDirectory(folder);
        // open() shows the dialog window-modal and returns at once. The finished signal,
        // subscribed to next, can only arrive from a later user action.
        dialog->open();
        auto closing = qCoro(dialog.data(), &QDialog::finished);
        const int result = co_await closing;
        if (!dialog || result != QDialog::Accepted) co_return std::nullopt;
        const QStringList files = dialog->selectedFiles();
        if (files.isEmpty()) co_return std::nullopt;
        const QString chosen = files.first();
        *last = QFileInfo(chosen).absolutePath();
        co_return chosen;
    };
}

// One choice of the scout entry dialog: its title over its line, each wrapping in a narrow
// dialog, the choice as tall as they need.
class ScoutEntryChoice final : public AppTappable {
public:
    ScoutEntryChoice(char32_t icon, const QString &title, const QString &subtitle,
                     std::function<void()> onTap, bool primary)
        : m_icon(icon), m_primary(primary) {
        setOnTap(std::move(onTap));
        setAccessibleName(title);
        // Title and subtitle sit between two stretches, so they are centred vertically. The labels
        // pass mouse events through, so the whole choice is the tap target.
        auto *column = new QVBoxLayout(this);
        // The icon's square (15 + 40 + 12) at the left, the chevron (12 + 20 + 15) at the right.
        column->setContentsMargins(67, 14, 47, 14);
        column->setSpacing(1);
        column->addStretch(1);
        for (auto [text, style, color] :
             {std::tuple{title, AppTextStyle{}.withSize(15).withWeight(700), AppColor::text},
              std::tuple{subtitle, AppTextStyle{}.withSize(12), AppColor::textMuted}}) {
            auto *label = new AppText(text, style, color);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(label);
        }
        column->addStretch(1);
        // A column asks the layout for the height of a width, bounded by the least height.
        setMinimumHeight(kLeastHeight);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }
    QSize minimumSizeHint() const override { return QSize(120, kLeastHeight); }
    int heightForWidth(int width) const override {
        // The layout decides the height for a given width, never below 70. For example, a 360-wide
        // choice whose wrapped text needs only 50 is still 70 tall.
        return std::max(kLeastHeight, layout()->totalHeightForWidth(width));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        auto [t, p, box] = WidgetPainter(this, 0.5);
        const QPainterPath shape = roundedPath(box, 16);
        p.fillPath(shape, m_primary ? t.accentSoft : t.subtleFill);
        ink()->paint(p, shape, t.text);
        // A focused choice gets a 1.5 accentText border. Otherwise the border is 1 px, in accent
        // for the primary choice and the plain border colour for the other.
        strokeRoundedRect(p, box, 16,
                          showsFocus() ? t.accentText : (m_primary ? t.accent : t.border),
                          showsFocus() ? 1.5 : 1.0);
        // The icon square at x 15, 40 wide, and the 20-wide chevron 15 from the right edge match
        // the layout's left and right margins of 67 and 47.
        const QRectF square(15, (height() - 40) / 2.0, 40, 40);
        fillRoundedRect(p, square, 13, m_primary ? t.accent : t.surfaceContainer);
        paintGlyph(p, square, m_icon, 22, m_primary ? QColor(255, 255, 255) : t.textMuted);
        paintGlyph(p, QRectF(width() - 15 - 20, (height() - 20) / 2.0, 20, 20), glyph::chevronRight,
                   20, t.textMuted);
    }

private:
    static constexpr int kLeastHeight = 70;
    char32_t m_icon;
    bool m_primary;
};

} // namespace

HomeScreen::HomeScreen(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_filePicker(systemPictureFilePicker()) {
    setObjectName(QStringLiteral("HomeScreen"));
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<HomeScreen> self(this);
    m_column = column;
    // The callbacks hold a QPointer, so a call after the screen is destroyed does nothing.
    m_bar = new AppShellBar(homeViewTitle(m_view), currentDestOf(m_view), [self](AppNavDest dest) {
        if (self) self->goTo(dest);
    });
    column->addWidget(m_bar);
    // The fade starts with an empty widget, and buildView replaces it.
    m_fade = new AppFadeUp(new QWidget());
    column->addWidget(m_fade, 1);
    m_background = new ScreenBackground(backdropOf(m_view), content);
    m_background->setTopBar(m_bar);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_background);
    // The banner is placed by hand (placeBanner), in a row above the shell bar.
    m_banner = new SyncBanner(
        [self] {
            if (self) self->requestSync();
        },
        this);

    // With the screen as context, this connection ends when the screen is destroyed.
    connect(&m_context.state(), &AppStateNotifier::stateChanged, this,
            [this](const AppState &s) { render(s); });
    // buildView comes last because its render call reaches the bar, background, fade and banner,
    // all created above.
    buildView();
}

void HomeScreen::placeBanner(bool release) {
    // Every form holds a row of its own above the shell bar: laid over the view, a passing
    // one hid the greeting and whatever else the view shows at its top.
    const int needed = m_banner->isHidden() ? 0 : m_banner->sizeHint().height();
    // A banner that goes ("Dados sincronizados" once it has been read) or shrinks while the
    // pointer is over the screen leaves its row until the pointer leaves, the view changes or
    // the window changes size: everything below would otherwise jump up under a tap already
    // aimed at it.
    const bool hold = !release && isVisible() && underMouse();
    // While held, the row never shrinks. For example, a 40 px banner that hides while the pointer
    // is over the screen keeps a 40 px row, and the next call with release set brings it to 0.
    m_bannerRow = hold ? std::max(needed, m_bannerRow) : needed;
    // The top margin pushes the bar and the view down by the row's height. The banner is then
    // raised so it paints above the background.
    m_column->setContentsMargins(0, m_bannerRow, 0, 0);
    m_banner->setGeometry(0, 0, width(), m_bannerRow);
    m_banner->raise();
}

void HomeScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A size change releases any held banner row.
    placeBanner(true);
}

void HomeScreen::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    // The pointer leaving the screen releases any held banner row.
    placeBanner(true);
}

void HomeScreen::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Hiding the screen releases any held banner row.
    placeBanner(true);
}

HomeScreen::~HomeScreen() = default;

void HomeScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The holder belongs to the window, which the screen only knows once it is placed in one.
    if (m_listening || !AppWindow::of(this)) return;
    // The flag makes the screen register only once, even though showEvent runs on every show.
    m_listening = true;
    QPointer<HomeScreen> self(this);
    listenPendingNavDest(this, [self](AppNavDest dest) {
        if (self) self->goTo(dest);
    });
}

void HomeScreen::requestSync() {
    // Started and left running: the banner follows its progress in the state.
    emit syncRequested();
    // The sync runs in the background without being awaited.
    m_context.state().syncInBackground(true);
}

const AppState &HomeScreen::state() const { return m_context.state().state(); }

// The view shown is whatever the fade currently holds.
QWidget *HomeScreen::currentViewWidget() const { return m_fade->child(); }

void HomeScreen::setView(HomeView view) {
    m_view = view;
    // The view moves anyway: a row kept for a banner that went goes with it.
    m_bannerRow = 0;
    buildView();
}

void HomeScreen::buildView() {
    m_bar->setTitle(homeViewTitle(m_view));
    m_bar->setCurrent(currentDestOf(m_view));
    m_background->setBg(backdropOf(m_view));
    QWidget *view = nullptr;
    // A new view widget is built on every switch, including a switch back to a view shown before.
    switch (m_view) {
    case HomeView::dashboard:
        view = new DashboardView(this);
        break;
    case HomeView::teams:
        view = new TeamsHubView(this);
        break;
    case HomeView::standings:
        view = new StandingsTab(m_context, standingsReportPages(m_context));
        break;
    case HomeView::training: {
        QPointer<HomeScreen> self(this);
        view = new TrainingTab(m_context, [self] {
            if (self) self->setView(HomeView::teams);
        });
        break;
    }
    }
    m_fade->setChild(view);
    m_fade->replay();
    // Rendering right away lets the new view show the current state without waiting for the next
    // stateChanged.
    render(state());
}

void HomeScreen::render(const AppState &s) {
    // The banner is updated first, so placeBanner measures its hidden state and height for the new
    // state. A view that is not a HomeViewWidget gets no render call here.
    m_banner->render(s);
    placeBanner();
    if (auto *view = qobject_cast<HomeViewWidget *>(m_fade->child())) view->render(s);
}

void HomeScreen::goTo(AppNavDest dest) {
    switch (dest) {
    case AppNavDest::home:
        setView(HomeView::dashboard);
        break;
    case AppNavDest::teams:
        setView(HomeView::teams);
        break;
    case AppNavDest::scout:
        // Scout is the one asynchronous destination. Its coroutine runs unawaited, with the given
        // label attached.
        fireAndForget(openScout(), QStringLiteral("abrir o scout"));
        break;
    case AppNavDest::training:
        setView(HomeView::training);
        break;
    case AppNavDest::standings:
        setView(HomeView::standings);
        break;
    case AppNavDest::reports:
        openReports();
        break;
    case AppNavDest::settings:
        openSettings();
        break;
    }
}

// Pushing a page needs an AppWindow. Without one, the reports, wizard, settings and scout pages
// are not opened.
void HomeScreen::openReports() {
    if (AppWindow *w = AppWindow::of(this))
        w->pushPage(new TeamReportScreen(m_context, reportTrainingFactory()));
}

void HomeScreen::openWizard() {
    if (AppWindow *w = AppWindow::of(this)) {
        AppContext &context = m_context;
        w->pushPage(
            new NewGameWizardScreen(m_context, state().selectedTeamId, [&context](qint64 gameId) {
                return new ScoutScreen(context, gameId);
            }));
    }
}

void HomeScreen::openSettings() {
    if (AppWindow *w = AppWindow::of(this)) w->pushPage(new SettingsScreen(m_context));
}

QCoro::Task<> HomeScreen::openScout() {
    // With no unfinished game, the wizard opens directly and no question is asked.
    const std::optional<Game> game = newestUnfinishedGame(state());
    if (!game) {
        openWizard();
        co_return;
    }
    QPointer<HomeScreen> self(this);
    QCoro::Task<std::optional<bool>> dialog = showScoutEntryDialog(*game);
    const std::optional<bool> choice = co_await dialog;
    // The screen may be destroyed while the dialog is open, so `this` is used only after the
    // pointer check. A dismissed dialog does nothing.
    if (!self || !choice) co_return;
    if (*choice) {
        m_context.state().selectGame(game->id);
        // Continuing selects the game in the state first, then opens its scout screen.
        if (AppWindow *w = AppWindow::of(this)) w->pushPage(new ScoutScreen(m_context, game->id));
    } else {
        openWizard();
    }
}

QCoro::Task<std::optional<bool>> HomeScreen::showScoutEntryDialog(Game game) {
    const NamedText summary = scoutEntrySummary(state(), game);
    // The game arrives by value, so the summary is built from a copy the coroutine owns. The
    // builder then needs only the summary and the screen.
    auto builder = [this, summary](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setObjectName(QStringLiteral("scoutEntryDialog"));
        dialog->setTitle(new AppModalTitle(QStringLiteral("Scout em andamento"), summary));
        auto *body = new QWidget();
        followModalBodyWidth(body, this, 430);
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(8);
        // The two choices close the modal with true to continue or false to start anew. Any other
        // close reaches openScout as no choice.
        auto *cont = new ScoutEntryChoice(
            glyph::play, QStringLiteral("Continuar este scout"),
            QStringLiteral("Volta exatamente onde você parou"), [modal] { modal.close(true); },
            true);
        cont->setObjectName(QStringLiteral("continueScout"));
        auto *fresh = new ScoutEntryChoice(
            glyph::add, QStringLiteral("Começar um novo jogo"),
            QStringLiteral("Descarta o scout em andamento"), [modal] { modal.close(false); },
            false);
        fresh->setObjectName(QStringLiteral("newScout"));
        l->addWidget(cont);
        l->addWidget(fresh);
        dialog->setContent(body);
        return dialog;
    };
    QCoro::Task<std::optional<bool>> choosing = showAppModal<bool>(this, builder);
    std::optional<bool> choice = co_await choosing;
    co_return choice;
}

QCoro::Task<> HomeScreen::pickTeam() {
    // With no teams there is nothing to pick, so no dialog opens.
    if (state().teams.isEmpty()) co_return;
    QPointer<HomeScreen> self(this);
    QCoro::Task<std::optional<qint64>> picker =
        showTeamPickerDialog(this, m_context, state().selectedTeamId);
    const std::optional<qint64> chosen = co_await picker;
    // The team is selected only if the screen still exists and a team was chosen.
    if (!self || !chosen) co_return;
    m_context.state().selectTeam(*chosen);
}

QCoro::Task<home::PictureSave> HomeScreen::saveImageBytes(QByteArray bytes,
                                                          QString fileName) const {
    // The data folder and the write gate are read on the calling thread. The worker gets only
    // copies of them and of the bytes and name.
    const QString folder = m_context.dataFolder();
    QFuture<home::PictureSave> writing =
        QtConcurrent::run([bytes, fileName, folder, gate = m_context.writeGate()] {
            home::PictureSave saved;
            // The path and any failure are both carried back in the PictureSave. The coroutine
            // resumes on the caller's side once the future finishes.
            saved.path = saveImageBytesToDisk(bytes, fileName, folder, gate, &saved.failure);
            return saved;
        });
    const home::PictureSave saved = co_await writing;
    co_return saved;
}

} // namespace tessaly
