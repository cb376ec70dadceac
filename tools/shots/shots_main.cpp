// Renders every screen of the application, with its dialogs, in the four themes at a wide
// and a narrow window, to PNG files for looking at by eye:
//   tessaly_shots DIR [filter [WxH,WxH...]]
// writes DIR/<screen>-<theme>-<width>x<height>.png; a filter keeps the screens whose name
// contains it, and a list of sizes replaces the two usual ones. The screens run over a throw-away data folder and a server address where
// nothing answers, so nothing outside DIR is touched.
#include "kit_gallery.h"

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/app/update_available_screen.h"
#include "presentation/auth/auth_flow_screen.h"
#include "presentation/auth/auth_input_styles.h"
#include "presentation/auth/forgot_password_screen.h"
#include "presentation/auth/login_screen.h"
#include "presentation/auth/register_screen.h"
#include "presentation/auth/verify_email_screen.h"
#include "presentation/home/home_screen.h"
#include "presentation/home/picture_choice.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_nav.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_translations.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/settings/settings_screen.h"
#include "presentation/settings/settings_widgets.h"
#include "presentation/standings/standings_leaders.h"
#include "presentation/standings/standings_tab.h"
#include "standings/standings_sample.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace tessaly;

namespace {

void settle() {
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

void closeModals(AppWindow &window) {
    for (AppModalRoute *route : window.openModals()) route->dismiss();
    QTest::qWaitFor([&] { return !window.hasOpenModal(); }, 2000);
    settle();
}

void shootAuth(Shooter &shots, AppContext &context) {
    const std::pair<const char *, std::function<QWidget *()>> screens[] = {
        {"splash", [] { return makeSplashScreen(); }},
        {"login", [&] { return new LoginScreen(context, {}, std::nullopt); }},
        {"login-error",
         [&] {
             auto *s = new LoginScreen(context, {}, QStringLiteral("treinador@exemplo.com"));
             QTest::keyClick(s->passwordField()->lineEdit(), Qt::Key_Return);
             return s;
         }},
        {"register", [&] { return new RegisterScreen(context, {}); }},
        {"verify",
         [&] {
             return new VerifyEmailScreen(context, QStringLiteral("tecnica@clube.test"), {}, true);
         }},
        {"forgot",
         [&] { return new ForgotPasswordScreen(context, QStringLiteral("tecnica@clube.test")); }},
    };
    for (const auto &[name, make] : screens) {
        if (!shots.wants(QString::fromLatin1(name))) continue;
        auto window = shots.window(make());
        shots.save(window.get(), QString::fromLatin1(name));
    }
}

void clearData(AppStateNotifier &n) {
    AppState empty = n.state();
    empty.teams.clear();
    empty.players.clear();
    empty.games.clear();
    empty.selectedTeamId.reset();
    n.publish(empty);
}

QByteArray samplePicture() {
    QImage picture(900, 600, QImage::Format_ARGB32);
    picture.fill(QColor(30, 120, 200));
    QPainter p(&picture);
    p.setBrush(QColor(250, 190, 40));
    p.drawEllipse(QPoint(450, 300), 200, 200);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

void shootHome(Shooter &shots, AppContext &context) {
    AppStateNotifier &n = context.state();
    clearData(n);
    auto *home = new HomeScreen(context);
    auto window = shots.window(home);
    shots.save(window.get(), QStringLiteral("home-empty"));
    home->setView(home::HomeView::teams);
    shots.save(window.get(), QStringLiteral("teams-empty"));

    const qint64 teamId = test::runTask(n.createTeam(QStringLiteral("Leões do Norte 🦁🏀")));
    test::runTask(n.createTeam(QStringLiteral("Associação ").repeated(30)));
    test::runTask(n.createTeam(QStringLiteral("Tigres do Sul")));
    n.selectTeam(teamId);
    test::runTask(
        n.createPlayer(7, QStringLiteral("Ana 🔥"), QStringLiteral("Armadora"), teamId));
    test::runTask(n.createPlayer(12, QStringLiteral("Bia"), std::nullopt, teamId));
    test::runTask(n.createPlayer(23, QString(), QStringLiteral("Pivô"), teamId));
    shots.save(window.get(), QStringLiteral("teams"));
    home->setView(home::HomeView::dashboard);
    shots.save(window.get(), QStringLiteral("home"));
    home->setView(home::HomeView::standings);
    shots.save(window.get(), QStringLiteral("standings"));
    home->setView(home::HomeView::training);
    shots.save(window.get(), QStringLiteral("training"));
    home->setView(home::HomeView::teams);
    settle();

    const auto dialog = [&](const QString &name, const std::function<void()> &open) {
        if (!shots.wants(name)) return;
        open();
        QTest::qWait(250);
        shots.save(window.get(), name);
        closeModals(*window);
    };
    const AppState state = n.state();
    dialog(QStringLiteral("dialog-new-team"), [&] { home->showCreateTeamDialog(); });
    dialog(QStringLiteral("dialog-edit-team"), [&] { home->handleTeamEdit(state.teams.first()); });
    dialog(QStringLiteral("dialog-new-player"), [&] { home->addPlayerToTeam(teamId); });
    dialog(QStringLiteral("dialog-edit-player"), [&] { home->openPlayer(state.players.first()); });
    dialog(QStringLiteral("dialog-picture-source"), [&] {
        home::showPhotoSourceDialog(home, QStringLiteral("Logo do time"));
    });
    dialog(QStringLiteral("dialog-crop"),
           [&] { home::showAvatarCropDialog(home, samplePicture(), true); });

    // The banner after a synchronisation, over the dashboard.
    if (shots.wants(QStringLiteral("home-synced"))) {
        home->setView(home::HomeView::dashboard);
        n.onLoggedIn(QStringLiteral("tecnica@clube.test"));
        shots.save(window.get(), QStringLiteral("home-synced"));
    }
    window.reset();
    settle();
}

void shootSettings(Shooter &shots, AppContext &context) {
    if (!shots.wants(QStringLiteral("settings"))) return;
    context.state().onLoggedIn(QStringLiteral("tecnica@clube.test"));
    auto window = shots.window(new QWidget());
    auto *screen = new SettingsScreen(context);
    window->pushPage(screen);
    settle();
    shots.save(window.get(), QStringLiteral("settings"));
    for (QScrollArea *area : screen->findChildren<QScrollArea *>())
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    shots.save(window.get(), QStringLiteral("settings-end"));
    for (QScrollArea *area : screen->findChildren<QScrollArea *>())
        area->verticalScrollBar()->setValue(0);
    for (const char *row : {"Trocar senha", "Desconectar", "Excluir conta"}) {
        const QString title = QString::fromUtf8(row);
        if (settings::SettingsRow *r = screen->rowTitled(title)) {
            r->click();
            QTest::qWait(250);
            shots.save(window.get(),
                       QStringLiteral("settings-") + title.toLower().replace(u' ', u'-'));
            closeModals(*window);
        }
    }
}

// A twelve-team competition: the table, the leaders further down, the players table in
// averages, and the glossary and campaign dialogs.
void shootStandings(Shooter &shots, AppContext &context) {
    bool any = false;
    for (const char *name : {"standings-table", "standings-table-scrolled", "standings-leaders",
                             "standings-players", "standings-siglas", "standings-empty",
                             "standings-campaign"})
        any = any || shots.wants(QString::fromLatin1(name));
    if (!any) return;
    AppStateNotifier &n = context.state();
    AppState sample = test::standingsSample(n.state(), 8);
    Game autumn = sample.games.first();
    autumn.id = 99999;
    autumn.competition = QStringLiteral("Liga Outono");
    autumn.date = DateTime::fromQDateTime(QDateTime(QDate(2023, 10, 1), QTime(19, 0)));
    sample.games.append(autumn);
    n.publish(sample);
    auto *home = new HomeScreen(context);
    auto window = shots.window(home);
    home->setView(home::HomeView::standings);
    settle();
    auto *tab = window->findChild<StandingsTab *>();
    if (!tab) return;
    shots.save(window.get(), QStringLiteral("standings-table"));
    const auto scrollTo = [&](double fraction) {
        if (QScrollArea *area = tab->scrollArea()) {
            QScrollBar *bar = area->verticalScrollBar();
            bar->setValue(int(bar->maximum() * fraction));
        }
        settle();
    };
    if (tab->table() && tab->table()->grid()) {
        StandingsGrid *grid = tab->table()->grid();
        grid->setScrollOffset(grid->geometry().colWidth * 2);
        if (grid->isFrozen()) shots.save(window.get(), QStringLiteral("standings-table-scrolled"));
        grid->setScrollOffset(0);
    }
    if (StandingsLeaders *leaders = tab->leaders()) {
        leaders->openSearch();
        scrollTo(0.45);
        shots.save(window.get(), QStringLiteral("standings-leaders"));
        leaders->_closeSearch();
        leaders->setPerGame(true);
        scrollTo(1.0);
        shots.save(window.get(), QStringLiteral("standings-players"));
    }
    scrollTo(0);
    if (shots.wants(QStringLiteral("standings-siglas"))) {
        auto task = showSiglasDialog(tab, {{QStringLiteral("J"), QStringLiteral("Jogos disputados")},
                                           {QStringLiteral("SP"),
                                            QStringLiteral("Saldo de pontos (PP menos PC)")}},
                                     QStringLiteral("Tabela de times"),
                                     QStringLiteral("A tabela conta os dois lados de cada jogo."));
        Q_UNUSED(task);
        QTest::qWait(250);
        shots.save(window.get(), QStringLiteral("standings-siglas"));
        closeModals(*window);
    }
    if (tab->data() && shots.wants(QStringLiteral("standings-campaign"))) {
        for (const StandingsRow &row : tab->data()->rows)
            if (!row.teamId) {
                auto task = tab->_showTeamCampaign(row, std::nullopt);
                Q_UNUSED(task);
                break;
            }
        QTest::qWait(250);
        shots.save(window.get(), QStringLiteral("standings-campaign"));
        closeModals(*window);
    }
    // A period without games: the chip in the header and the empty panel.
    if (shots.wants(QStringLiteral("standings-empty"))) {
        tab->setPeriod(DateTime::fromQDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0))),
                       DateTime::fromQDateTime(QDateTime(QDate(2025, 1, 31), QTime(0, 0))));
        shots.save(window.get(), QStringLiteral("standings-empty"));
    }
    window.reset();
    settle();
}

void shootUpdate(Shooter &shots) {
    if (!shots.wants(QStringLiteral("update"))) return;
    UpdateInfo info;
    info.version = QStringLiteral("2.0.0");
    info.notes = {QStringLiteral("Relatórios mais rápidos"), QStringLiteral("Correções no placar")};
    auto *screen = new detail::UpdateAvailableScreen(
        info, QStringLiteral("1.2.3"),
        [](UpdateInfo, UpdateService::ProgressCallback) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("Download incompleto. Tente de novo.");
        });
    auto window = shots.window(screen);
    shots.save(window.get(), QStringLiteral("update"));
}

QString backdropName(AppScreenBg bg) {
    static const char *names[] = {"login",     "register", "verify", "forgot",   "newGame",
                                  "home",      "teams",    "scout",  "training", "reports",
                                  "standings", "settings", "splash", "none"};
    return QString::fromLatin1(names[static_cast<int>(bg)]);
}

void shootKit(Shooter &shots) {
    if (!shots.wants(QStringLiteral("kit"))) return;
    auto window = shots.window(test::makeKitGalleryPage());
    shots.save(window.get(), QStringLiteral("kit-gallery"));
    test::openGalleryDialog(window->topPage());
    shots.save(window.get(), QStringLiteral("kit-modal"));
    window->popToFirst();
    test::openGallerySheet(window->topPage());
    shots.save(window.get(), QStringLiteral("kit-bottomsheet"));
    window->popToFirst();
    auto sheet = showAppNavSheet(window->topPage(), AppNavDest::teams);
    shots.save(window.get(), QStringLiteral("kit-navsheet"));
    window->popToFirst();
    AppToastOptions options;
    options.kind = AppToastKind::warn;
    options.durationMs = 60000;
    options.action = AppToastAction{QStringLiteral("Desfazer"), [] {}};
    showAppToast(window->topPage(), QStringLiteral("Jogo salvo neste computador."), options);
    shots.save(window.get(), QStringLiteral("kit-toast"));
    if (AppToast *toast = currentAppToast(window.get())) toast->hideToast();

    for (int i = 0; i <= static_cast<int>(AppScreenBg::none); ++i) {
        const auto bg = static_cast<AppScreenBg>(i);
        QImage img(shots.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        paintScreenBackdrop(p, QRectF(QPointF(0, 0), QSizeF(shots.size())), bg,
                            currentAppTheme());
        p.end();
        shots.saveImage(img, QStringLiteral("kit-backdrop-") + backdropName(bg));
    }
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installStandardTexts(app);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tessaly_shots DIR [filter]\n");
        return 2;
    }
    const QString dir = args.at(1);
    const QString filter = args.size() > 2 ? args.at(2) : QString();
    QList<QSize> sizes{QSize(1280, 800), QSize(800, 700)};
    if (args.size() > 3) {
        sizes.clear();
        for (const QString &size : args.at(3).split(u',', Qt::SkipEmptyParts)) {
            const QStringList wh = size.split(u'x');
            if (wh.size() == 2) sizes.append(QSize(wh.at(0).toInt(), wh.at(1).toInt()));
        }
    }
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "shots: cannot create %s\n", qPrintable(dir));
        return 1;
    }
    setAppAnimationsEnabled(false);
    int written = 0, failures = 0;
    for (AppThemePreset preset : kAllAppThemePresets) {
        for (QSize size : sizes) {
            // A fresh data folder each round: every round starts from the same state.
            test::TestContext ctx(QStringLiteral("http://127.0.0.1:9"));
            AppStateNotifier &n = ctx.context->state();
            n.build();
            test::runTask(n.whenLoaded());
            Shooter shots(dir, filter, preset, size);
            shootAuth(shots, *ctx.context);
            shootHome(shots, *ctx.context);
            shootSettings(shots, *ctx.context);
            shootStandings(shots, *ctx.context);
            shootUpdate(shots);
            shootKit(shots);
            written += shots.written();
            failures += shots.failures();
            settle();
        }
    }
    std::printf("shots: %d pictures in %s\n", written, qPrintable(dir));
    return failures == 0 ? 0 : 1;
}
