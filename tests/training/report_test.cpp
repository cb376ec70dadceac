// The evolution report and its section offscreen, over a real state and tessaly-server.
#include "../documents/pdf_reader.h"
#include "core/app_state/app_state_notifier.h"
#include "core/platform/share_or_print.h"
#include "presentation/home/report_training.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/multi_metric_chart.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/reports/team_report_screen.h"
#include "presentation/reports/widgets/reports_team_tab.h"
#include "presentation/reports/widgets/reports_utils.h"
#include "presentation/training/training_report.h"
#include "presentation/training/training_report_section.h"
#include "support/capturing_share.h"
#include "support/refusing_port.h"
#include "training_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaly::test {
namespace {

// Runs against a live server. Each test starts signed up, with teams Leões (1) and Tigres (2),
// players ana (#7) and bia (#4) on team 1, and two team-1 sessions pushed to the server.
class TrainingReportTest : public TrainingLive {
protected:
    void SetUp() override {
        TrainingLive::SetUp();
        if (HasFatalFailure()) return;
        // Animations are off so visibility and geometry checks see final states at once.
        setAppAnimationsEnabled(false);
        app().state().build();
        // The stored state must finish loading before the test publishes its own.
        runTask(app().state().whenLoaded());
        email = signUp().toLower();
        AppState s = app().state().state();
        s.accountEmail = email;
        s.teams = {Team{1, QStringLiteral("Leões"), std::nullopt},
                   Team{2, QStringLiteral("Tigres"), std::nullopt}};
        s.players = {Player{10, 1, QStringLiteral("ana"), 7, std::nullopt},
                     Player{11, 1, QStringLiteral("bia"), 4, std::nullopt}};
        app().state().publish(s);
        static qint64 round = 0;
        // A static counter gives each test a new base (100000, 200000 and so on), so the ids it
        // pushes differ from those of earlier tests on the same server.
        base = 100000 * ++round;
        // bia's free-throw measure of 4 hits out of 10, which the filter test reads as 40.
        TrainingMeasure hits =
            trainingMeasure(base + 3, base + 901, 11, 4, QStringLiteral("qdr_lance_livre_30"));
        hits.total = 10;
        // The 1 March session holds ana's 70 and bia's 60 under the helper's default exercise. The
        // 8 March court session holds bia's hits and ana's 71. That makes three default-exercise
        // measures against one free throw, and the tests expect the default to be fis_peso.
        runTask(store().api().pushSession(trainingSession(base + 900, 1, QDate(2024, 3, 1)),
                                          {trainingMeasure(base + 1, base + 900, 10, 70),
                                           trainingMeasure(base + 2, base + 900, 11, 60)}));
        runTask(store().api().pushSession(
            trainingSession(base + 901, 1, QDate(2024, 3, 8), QStringLiteral("quadra")),
            {hits, trainingMeasure(base + 4, base + 901, 10, 71)}));
        // A fixed size keeps the layouts, and the pixels the tests compare, the same from run to
        // run.
        window = std::make_unique<AppWindow>();
        window->resize(1280, 900);
        window->show();
    }
    // The window, with the pages it holds, is destroyed in TearDown, before the fixture itself
    // goes.
    void TearDown() override { window.reset(); }

    // Makes a new section for the team the window's page and waits for its first load. On a
    // timeout the failure is recorded and the section is still returned.
    TrainingReportSection *open(qint64 teamId) {
        auto *section = new TrainingReportSection(app(), teamId, std::nullopt, std::nullopt, [] {});
        window->setFirstPage(section);
        QSignalSpy loaded(section, &TrainingReportSection::loaded);
        EXPECT_TRUE(loaded.wait(trainingWait(1)));
        return section;
    }
    // Returns the first visible descendant with that object name, or null. Hidden widgets with the
    // same name are skipped.
    template <typename T = QWidget>
    T *visible(QWidget *root, const QString &name) {
        for (T *w : root->findChildren<T *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Polls for up to 20 s for a visible widget with that name anywhere in the window, and returns
    // null on timeout.
    QWidget *dialog(const QString &name) {
        QWidget *found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (found = visible(window.get(), name)) != nullptr; }, 20000));
        return found;
    }
    // Lets the layouts run, as the event loop does between a render and the next tap.
    void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // Settles first so actionRect matches the current layout. The click goes to the child under
    // the centre of the row's action area, in that child's own coordinates.
    void tapRow(TrainingMeasuresTable *table, int row) {
        settle();
        const QPoint at = table->actionRect(row).center();
        QWidget *target = table->childAt(at);
        ASSERT_TRUE(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table, at));
    }
    // Clicks the widget's centre; a null widget ends the test.
    void tap(QWidget *w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    // The lowercased sign-up email. It is also the offline context's account and the author of
    // saved entries.
    QString email;
    // Id offset for this test's sessions and measures, set in SetUp.
    qint64 base = 0;
    std::unique_ptr<AppWindow> window;
};

// Columns that do not fit scroll sideways with a scroll bar under them, above the hint; a
// table that fits shows neither.
TEST(TrainingMeasuresTableBar, ShownOnlyWhileTheColumnsOverflow) {
    setAppAnimationsEnabled(false);
    // Nine headers and three rows of eight "kg" cells, more than a narrow table can show at once.
    trainingreport::TrainingTableModel model;
    model.headers = {QStringLiteral("Atleta")};
    for (int c = 1; c <= 8; ++c) model.headers << QStringLiteral("Medida %1").arg(c);
    for (int r = 0; r < 3; ++r) {
        QStringList row{QStringLiteral("atleta %1").arg(r)};
        for (int c = 1; c <= 8; ++c) row << QStringLiteral("%1,0 kg").arg(100 + c);
        model.rows << row;
    }
    TrainingMeasuresTable table;
    table.setModel(model, QString(), 0, {});
    // A header of 40 px plus 44 px per row, the height the table should have when no bar is shown.
    const int rowsHeight = 40 + 44 * 3;
    struct Case {
        int width;
        bool overflows;
    };
    // The narrow case comes back after the wide one to check that the bar reappears once it has
    // been hidden.
    for (const Case c : {Case{260, true}, Case{1400, false}, Case{260, true}}) {
        table.resize(c.width, table.heightForWidth(c.width));
        table.show();
        QApplication::processEvents();
        ASSERT_EQ(table.overflows(), c.overflows) << c.width;
        QScrollBar *bar = table.horizontalBar();
        EXPECT_EQ(bar->isVisible(), c.overflows) << c.width;
        if (!c.overflows) {
            EXPECT_EQ(table.heightForWidth(c.width), rowsHeight);
            continue;
        }
        // A maximum above 0 means there is room to scroll. The bar must sit at or below the rows,
        // and the reported height must leave room for it.
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_GE(bar->mapTo(&table, QPoint(0, 0)).y(), rowsHeight) << "under the rows";
        EXPECT_GT(table.heightForWidth(c.width), rowsHeight + bar->height());
        // Scrolling to the end must hold, not be clamped back.
        bar->setValue(bar->maximum());
        EXPECT_EQ(bar->value(), bar->maximum());
    }
}

// Below the wide layout the team's table shows the count and the first measure while they fit
// beside the names; the names take the room the other columns leave, so they are whole where
// that is enough and no strip of the card stays empty.
TEST(TrainingMeasuresTableColumns, TheFullerFormShowsWhileItFitsAndTheNamesTakeTheRest) {
    setAppAnimationsEnabled(false);
    // Builds the same names in the fuller form, with six headers (count, first mark and an
    // untitled trend column), or in the narrow form with three. Jerseys come from the row count
    // after each append, so they run 4, 5, 6.
    const auto model = [](bool fuller, const QStringList &names) {
        trainingreport::TrainingTableModel m;
        m.headers = {QStringLiteral("Atleta")};
        if (fuller) m.headers << QStringLiteral("Med.") << QStringLiteral("Primeira");
        m.headers << QStringLiteral("Última") << QStringLiteral("Variação");
        if (fuller) m.headers << QString();
        m.jerseys = QList<std::optional<int>>();
        for (const QString &name : names) {
            QStringList row{name};
            if (fuller) row << QStringLiteral("4") << QStringLiteral("48,5 cm");
            row << QStringLiteral("52,3 cm") << QStringLiteral("+3,8 cm");
            if (fuller) row << QString();
            m.rows << row;
            m.rowTones << trainingreport::TrainingTone::none;
            m.trends << true;
            m.jerseys->append(int(m.rows.size()) + 3);
        }
        m.colorColumn = int(m.headers.indexOf(QStringLiteral("Variação")));
        if (fuller) {
            m.centerColumn = 1;
            m.trendColumn = int(m.headers.size()) - 1;
        }
        return m;
    };
    // Two names that share their first word.
    const QStringList pair{QStringLiteral("Conceição Conceição"),
                           QStringLiteral("Conceição Gonçalves")};
    const QStringList crowd =
        pair + QStringList{QStringLiteral("Maria Aparecida da Conceição Gonçalves dos Santos")};
    // At 412 px the narrow form shows both the pair and the crowd with the pair whole. At 560 and
    // 640 px the fuller form fits. At 300 px the pair is cut, and the last 412 case checks that
    // the names come back whole after the cut.
    const struct {
        int width;
        QStringList names;
        bool fuller;
        bool pairWhole;
    } cases[] = {{412, pair, false, true}, {560, pair, true, true},   {412, crowd, false, true},
                 {640, crowd, true, true}, {300, pair, false, false}, {412, pair, false, true}};
    TrainingMeasuresTable table;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " px, " + std::to_string(c.names.size()) + " names");
        // The fuller model is given first and the narrow one as the fallback; the table must show
        // the fuller one while it fits.
        table.setModel(
            model(true, c.names), QString(), 0, [](int) {}, model(false, c.names));
        table.resize(c.width, table.heightForWidth(c.width));
        table.show();
        QApplication::processEvents();
        EXPECT_EQ(table.model().headers.size(), c.fuller ? 6 : 3);
        EXPECT_FALSE(table.overflows());
        // The 30 px start covers the width outside the column widths, so together they must fill
        // the table to within 1 px.
        double used = 30;
        for (double w : table.columnWidths()) used += w;
        EXPECT_NEAR(used, c.width, 1.0) << "a strip of the table left empty";
        QStringList shown;
        // grab paints each child, which records the fitted-text notes read next. Only the notes of
        // this case's names are kept, as the text actually shown.
        for (QWidget *side : table.findChildren<QWidget *>()) {
            (void)side->grab();
            for (const FittedTextNote &n : fittedTextNotes(side))
                if (c.names.contains(n.whole)) shown << n.shown;
        }
        ASSERT_EQ(shown.size(), c.names.size());
        // The first two shown texts equal the full names only when there was room for them.
        EXPECT_EQ(shown.mid(0, 2) == pair, c.pairWhole) << shown.join(u'|').toStdString();
    }
}

// A period set on a report whose chart has many points: the chart, its legend and the measures
// card stay, the lines are drawn again off the UI thread, and once drawn the card shows what
// a report opened on that period shows.
TEST_F(TrainingReportTest, APeriodRedrawsTheChartInPlaceAsAFreshReportDrawsIt) {
    TrainingReportInputs inputs;
    inputs.team = Team{1, QStringLiteral("Leões"), std::nullopt};
    // 25 players on team 1, with ids 100 to 124 and jerseys 0 to 24.
    for (int p = 0; p < 25; ++p)
        inputs.players.append(
            Player{100 + p, 1, QStringLiteral("atleta %1").arg(p), p, std::nullopt});
    // 14 weekly sessions from 1 January 2024, each with one measure per player. The value is 60 +
    // (p*7 + d*3) % 17, so it lies between 60 and 76; for p = 1 and d = 2 it is 60 + 13 = 73.
    for (int d = 0; d < 14; ++d) {
        const qint64 session = base + 500 + d;
        inputs.sessions.append(trainingSession(session, 1, QDate(2024, 1, 1).addDays(7 * d)));
        for (int p = 0; p < 25; ++p)
            inputs.measures.append(trainingMeasure(base + 1000 + 100 * d + p, session, 100 + p,
                                                   60 + (p * 7 + d * 3) % 17));
    }
    // The reload hook does nothing, so the report is built from these inputs alone.
    inputs.onReload = []() -> QCoro::Task<void> { co_return; };
    const auto chartCardOf = [](TrainingReport *report) {
        return report->findChild<QWidget *>(QStringLiteral("chartCard"));
    };
    auto *report = new TrainingReport(app(), inputs);
    window->setFirstPage(report);
    settle();
    // QPointers become null if their widgets are deleted, which is how the test sees that a period
    // keeps them.
    QPointer<MultiMetricChart> chart =
        report->findChild<MultiMetricChart *>(QStringLiteral("trainingChart"));
    QPointer<QWidget> card = chartCardOf(report);
    QPointer<QWidget> measures = report->findChild<QWidget *>(QStringLiteral("measuresCard"));
    ASSERT_TRUE(chart && card && measures);
    // The legend colours are taken before the period is set, to compare after.
    const QList<QColor> legend = chart->legendColors();

    // 10 January to 30 April drops the 1 and 8 January sessions and keeps the 12 from 15 January
    // to 1 April: 12 × 25 = 300 points.
    const TrainingPeriod period{QDate(2024, 1, 10), QDate(2024, 4, 30)};
    report->setPeriod(period);
    // A synchronous repaint starts drawing the new series, which must still be running on the
    // worker right after.
    chart->canvas()->repaint();
    EXPECT_TRUE(chart->canvas()->isDrawingSeries()) << "the 300 new points go to a worker";
    settle();
    ASSERT_TRUE(chart && card && measures) << "kept, not built again";
    EXPECT_EQ(chartCardOf(report), card.data());
    EXPECT_EQ(chart->legendColors(), legend);
    // Waits up to 10 s for the worker to finish before the card is captured.
    QTRY_VERIFY_WITH_TIMEOUT(!chart->canvas()->isDrawingSeries(), 10000);
    settle();
    const QImage kept = card->grab().toImage();

    // The same inputs with the period set from the start, in a window of the same size, must give
    // the same series, the same rows and the same pixels.
    inputs.period = period;
    AppWindow other;
    other.resize(window->size());
    auto *fresh = new TrainingReport(app(), inputs);
    other.setFirstPage(fresh);
    other.show();
    settle();
    QWidget *freshCard = chartCardOf(fresh);
    ASSERT_TRUE(freshCard);
    EXPECT_EQ(fresh->series().size(), report->series().size());
    EXPECT_EQ(fresh->measuresTable()->model().rows, report->measuresTable()->model().rows);
    const QImage drawn = freshCard->grab().toImage();
    ASSERT_EQ(drawn.size(), kept.size());
    EXPECT_TRUE(drawn == kept) << "the card after the change differs from a fresh one";
}

TEST_F(TrainingReportTest, FiltersDeletionAndStaleState) {
    TrainingReportSection *section = open(1);
    TrainingReport *report = section->report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->exerciseId(), QStringLiteral("fis_peso")) << "the most measured exercise";
    ASSERT_EQ(report->series().size(), 2);
    // bia's #4 precedes ana's #7.
    EXPECT_EQ(report->series()[0].player.id, 11) << "jersey order";

    // Kinds: hiding the focus exercise's kind moves the focus; the last kind cannot be hidden.
    tap(visible(report, QStringLiteral("kind_fisico")));
    EXPECT_EQ(report->exerciseId(), QStringLiteral("qdr_lance_livre_30"));
    EXPECT_DOUBLE_EQ(report->series()[0].points[0].compared(), 40);
    // quadra is the last kind shown, so tapping it leaves the set as it is.
    tap(visible(report, QStringLiteral("kind_quadra")));
    EXPECT_EQ(report->shownKinds(), QSet<QString>{QStringLiteral("quadra")});
    // Tapping físico again empties the set, and fis_peso can be picked once more.
    tap(visible(report, QStringLiteral("kind_fisico")));
    EXPECT_TRUE(report->shownKinds().isEmpty());
    auto *exercises = visible<QComboBox>(report, QStringLiteral("exerciseFilter"));
    ASSERT_TRUE(exercises);
    const int peso = exercises->findData(QStringLiteral("fis_peso"));
    // In Qt, setCurrentIndex does not emit activated, which comes only from user interaction, so
    // the test emits it itself to run the report's handler.
    exercises->setCurrentIndex(peso);
    emit exercises->activated(peso);
    EXPECT_EQ(report->exerciseId(), QStringLiteral("fis_peso"));

    // The team table leads to one athlete's measures.
    TrainingMeasuresTable *table = report->measuresTable();
    ASSERT_EQ(table->model().rows.size(), 2);
    // The row is found by player id because the order comes from the table's own sort.
    const int anaRow = table->model().rowPlayers.indexOf(10);
    tapRow(table, anaRow);
    EXPECT_EQ(report->focusPlayerId(), 10);
    // With a focus player the chart has one series, and two dates are still enough to draw it.
    ASSERT_EQ(report->series().size(), 1);
    EXPECT_TRUE(visible(report, QStringLiteral("chartCard")));
    ASSERT_EQ(table->model().rows.size(), 2);
    // Row 1 of the athlete's table holds 71,0 kg from 8 March, the measure base + 4.
    EXPECT_EQ(table->model().rows[1][1], QStringLiteral("71,0 kg"));

    // Cancelling deletes nothing; confirming takes the measure out of the table and chart.
    tapRow(table, 1);
    // The first tap on row 1 opens the confirmation. Cancelling must close it without reloading.
    tap(visible(dialog(QStringLiteral("deleteMeasureDialog")), QStringLiteral("cancelDelete")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !visible(window.get(), QStringLiteral("deleteMeasureDialog")); }, 20000));
    EXPECT_EQ(report->series()[0].points.size(), 2);
    // The spy is made before confirming so the reload's signal is not missed.
    QSignalSpy reloaded(section, &TrainingReportSection::loaded);
    tapRow(table, 1);
    tap(visible(dialog(QStringLiteral("deleteMeasureDialog")), QStringLiteral("confirmDelete")));
    ASSERT_TRUE(reloaded.wait(trainingWait(2)));
    ASSERT_EQ(report->series().size(), 1);
    EXPECT_EQ(report->series()[0].points.size(), 1);
    EXPECT_EQ(table->model().rows.size(), 1);
    EXPECT_FALSE(visible(report, QStringLiteral("chartCard")))
        << "one date left: the chart gives way to its message";
    EXPECT_TRUE(visible(report, QStringLiteral("chartMessage")));
    for (const auto &m : section->measures()) EXPECT_NE(m.id, base + 4);

    // The server gone: the report stays, with the warning above it.
    server->stop();
    // Reloads against the stopped server, which must fail with the network kind.
    runTask(section->carregar());
    EXPECT_EQ(section->failure(), TrainingLoadFailure::rede);
    EXPECT_TRUE(visible(section, QStringLiteral("staleWarning")));
    EXPECT_EQ(section->report(), report) << "the coach's choices stay";
    EXPECT_EQ(report->focusPlayerId(), 10);
    EXPECT_EQ(report->series().size(), 1);
    // Restarts the server so the fixture's later steps find it running.
    server->restart();
}

// The values a view shows: its tiles and the rows of its measures table, while shown.
QString shownValues(QWidget *view) {
    QStringList out;
    // Tiles expose their value through the tileValue property. Table rows are joined with spaces,
    // and all parts with "|".
    for (QWidget *tile : view->findChildren<QWidget *>(QStringLiteral("tile")))
        if (tile->isVisible()) out << tile->property("tileValue").toString();
    for (auto *table : view->findChildren<TrainingMeasuresTable *>())
        if (table->isVisible())
            for (const QStringList &row : table->model().rows) out << row.join(u' ');
    return out.join(u'|');
}

// A measure deleted on the athlete's page, online and with the server unreachable, leaves that
// page, the team's page and the reports' sections at once, and no reload brings it back: offline
// the reload fails and keeps what was shown, so "Tentar de novo" is tapped too.
TEST_F(TrainingReportTest, ADeletedMeasureLeavesEveryViewOnlineAndOffline) {
    // The offline context is pointed at a refusing port, so its requests fail with a network
    // error.
    RefusingPort refusing;
    TestContext offline(refusing.baseUrl());
    offline.context->state().build();
    runTask(offline.context->state().whenLoaded());
    // A saved token makes the offline context act as signed in to the same account.
    runTask(offline.context->auth().saveToken(QStringLiteral("tok"), email, true));
    const struct {
        const char *name;
        AppContext *context;
        std::optional<TrainingLoadFailure> failure;
    } cases[] = {{"online", &app(), std::nullopt},
                 {"offline", offline.context.get(), TrainingLoadFailure::rede}};
    // caio and duda are on team 2, which has no server sessions from SetUp.
    const qint64 caio = 20, duda = 21;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppContext &context = *c.context;
        AppState s = context.state().state();
        s.accountEmail = email;
        s.teams = {Team{2, QStringLiteral("Tigres"), std::nullopt}};
        s.players = {Player{caio, 2, QStringLiteral("caio"), 5, std::nullopt},
                     Player{duda, 2, QStringLiteral("duda"), 6, std::nullopt}};
        context.state().publish(s);
        // A session of the two saved on this machine and not sent yet.
        const qint64 session = base + 950 + (c.failure ? 10 : 0);
        const qint64 deleted = session + 1, kept = session + 2;
        TrainingMeasure three =
            trainingMeasure(deleted, session, caio, 3, QStringLiteral("qdr_lance_livre_30"));
        three.total = 10;
        TrainingMeasure seven =
            trainingMeasure(kept, session, duda, 7, QStringLiteral("qdr_lance_livre_30"));
        seven.total = 10;
        TrainingStore &training = context.training();
        // Stores the session and its two measures as one pending entry in the context's training
        // store.
        runTask(training.appendSaved(
            Json::array({training.newEntry(
                trainingSession(session, 2, QDate(2024, 3, 15), QStringLiteral("quadra")),
                {three, seven}, email)}),
            Json::object()));

        // The training area's page of the team, and the reports' sections of the team and of caio.
        auto *athletePage =
            new TrainingReportSection(context, 2, std::nullopt, std::nullopt, [] {});
        window->setFirstPage(athletePage);
        // The factory builds the reports' sections. The team's section and caio's are stacked in a
        // second window, 1800 px tall, so both are shown.
        const std::unique_ptr<ReportTraining> reports = reportTrainingFactory()(context);
        AppWindow others;
        others.resize(1280, 1800);
        auto *column = new QWidget();
        auto *cl = new QVBoxLayout(column);
        auto *teamReport = qobject_cast<TrainingReportSection *>(
            reports->buildSection(2, std::nullopt, std::nullopt));
        auto *caioReport =
            qobject_cast<TrainingReportSection *>(reports->buildSection(2, caio, std::nullopt));
        ASSERT_TRUE(teamReport && caioReport);
        cl->addWidget(teamReport);
        cl->addWidget(caioReport);
        others.setFirstPage(column);
        others.show();
        const QList<TrainingReportSection *> views{athletePage, teamReport, caioReport};
        // Waits until all three views have finished loading and each has a report.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::none_of(views.begin(), views.end(),
                                    [](auto *v) { return v->isLoading() || !v->report(); });
            },
            trainingWait(3)));
        // Offline, the athlete page still reaches a report while its failure is the network kind.
        EXPECT_EQ(athletePage->failure(), c.failure);
        TrainingReport *report = athletePage->report();
        TrainingMeasuresTable *table = report->measuresTable();
        // Focuses caio by tapping his row in the team table.
        tapRow(table, int(table->model().rowPlayers.indexOf(caio)));
        ASSERT_EQ(report->focusPlayerId(), caio);
        settle();
        // caio's 3 of 10 shows on all three views before the deletion. The team report check
        // leaves out the rate.
        EXPECT_TRUE(shownValues(athletePage).contains(QStringLiteral("3/10 (30%)")))
            << shownValues(athletePage).toStdString();
        EXPECT_TRUE(shownValues(teamReport).contains(QStringLiteral("3/10")))
            << shownValues(teamReport).toStdString();
        EXPECT_TRUE(shownValues(caioReport).contains(QStringLiteral("3/10 (30%)")))
            << shownValues(caioReport).toStdString();

        // Through the page's button and its confirmation.
        QSignalSpy reloaded(athletePage, &TrainingReportSection::loaded);
        // Waits until the page has emitted loaded at least count times.
        const auto reloads = [&](int count) {
            return QTest::qWaitFor([&] { return reloaded.count() >= count; }, trainingWait(2));
        };
        // caio has one measure, so row 0 is that measure.
        tapRow(table, 0);
        tap(visible(dialog(QStringLiteral("deleteMeasureDialog")),
                    QStringLiteral("confirmDelete")));
        ASSERT_TRUE(reloads(1));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                AppToast *toast = currentAppToast(report);
                return toast && toast->message() == QStringLiteral("Medição excluída.");
            },
            trainingWait(1)));
        EXPECT_EQ(athletePage->failure(), c.failure);
        // The training store's file on disk must lose the deleted id and keep duda's.
        QFile file(training.fileStore().filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(QByteArray::number(deleted))) << "the file holds it still";
        EXPECT_TRUE(bytes.contains(QByteArray::number(kept)));

        const auto expectGone = [&](const char *when) {
            SCOPED_TRACE(when);
            settle();
            for (TrainingReportSection *view : views) {
                const QString shown = shownValues(view);
                EXPECT_FALSE(shown.contains(QStringLiteral("3/10"))) << shown.toStdString();
                for (const TrainingMeasure &m : view->measures()) EXPECT_NE(m.id, deleted);
            }
            EXPECT_EQ(report->focusPlayerId(), caio);
            EXPECT_TRUE(shownValues(teamReport).contains(QStringLiteral("7/10")))
                << "duda's measure stays: " << shownValues(teamReport).toStdString();
        };
        expectGone("after the deletion");
        if (c.failure) {
            // Offline, "Tentar de novo" runs another reload, which fails again, and the measure
            // must stay out.
            tap(visible(athletePage, QStringLiteral("retryStale")));
            ASSERT_TRUE(reloads(2));
            EXPECT_EQ(athletePage->failure(), c.failure);
            expectGone("after \"Tentar de novo\"");
        }
        // The page goes before its context does.
        window->setFirstPage(new QWidget());
        // Runs pending deferred deletions now, so the replaced page is gone before the next case
        // begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TrainingReportTest, OnlyTheNewestLoadOfTheCurrentTeamIsShown) {
    // Team 2 has no sessions, so there is no report and the button to record a training is shown.
    TrainingReportSection *section = open(2);
    EXPECT_FALSE(section->report());
    EXPECT_TRUE(visible(section, QStringLiteral("registrarTreino")));
    // A load for team 1 starts, then the team changes back before it answers.
    QSignalSpy loaded(section, &TrainingReportSection::loaded);
    QSignalSpy ended(section, &TrainingReportSection::loadEnded);
    // Two loads in a row. The first, for team 1, is answered after the team has gone back to 2.
    section->setTeam(1);
    section->setTeam(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 2; }, trainingWait(2)))
        << "both loads, team 1's included, have their answers";
    // Only team 2's load is shown: one loaded signal, and nothing from team 1's answer.
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_FALSE(section->isLoading());
    EXPECT_TRUE(section->measures().isEmpty()) << "team 1's answer is never shown under team 2";
    EXPECT_FALSE(section->report());
}

TEST_F(TrainingReportTest, TheSectionInsideTheTeamReport) {
    // The report shows its sections once the team has a finished game.
    AppState s = app().state().state();
    Game game;
    game.id = 500;
    game.teamId = 1;
    game.date = DateTime::fromQDateTime(QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
    game.opponent = QStringLiteral("Onças");
    game.status = QStringLiteral("finished");
    game.ourScore = 60;
    game.opponentScore = 50;
    s.games = {game};
    app().state().publish(s);
    auto *screen = new TeamReportScreen(app(), reportTrainingFactory(), 1);
    window->setFirstPage(screen);
    // On a timeout, the failure message prints the empty-state title when the screen shows one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->tab() != nullptr; }, trainingWait(1)))
        << (qobject_cast<ReportEmptyArt *>(screen->noticeView())
                ? qobject_cast<ReportEmptyArt *>(screen->noticeView())->title().toStdString()
                : std::string("?"));
    CollapsibleSection *training = screen->tab()->section(QStringLiteral("Treinos"));
    ASSERT_TRUE(training);
    // Expands the section if it is collapsed, so the training section gets built.
    if (!training->isExpanded()) training->toggle();
    TrainingReportSection *section = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            section = screen->findChild<TrainingReportSection *>();
            return section && !section->isLoading();
        },
        trainingWait(1)));
    ASSERT_TRUE(section->report());
    EXPECT_EQ(section->report()->exerciseId(), QStringLiteral("fis_peso"));
    // Inside the team report no control leads to the entry form, while the athlete filter is
    // offered.
    EXPECT_FALSE(visible(section, QStringLiteral("reportLaunch"))) << "no way to the entry form";
    EXPECT_TRUE(visible(section, QStringLiteral("athleteFilter")));
}

TEST_F(TrainingReportTest, TheDocumentOfTheTeamAndOfOneAthlete) {
    // CapturingShare takes the place of the platform share. It records the call count, file name
    // and bytes, and returns the answer it is given.
    auto share = std::make_unique<CapturingShare>();
    CapturingShare *captured = share.get();
    app().setShareOrPrint(std::move(share));
    TrainingReportSection *section = open(1);
    TrainingReport *report = section->report();
    ASSERT_TRUE(report);
    tap(visible(report, QStringLiteral("pdfButton")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return captured->calls == 1 && !report->isExporting(); }, 20000));
    // The slug of "Leões" is "leoes".
    EXPECT_EQ(captured->fileName, QStringLiteral("treino_fis_peso_leoes.pdf"));
    const QString team = flattened(readPdf(captured->bytes).text);
    EXPECT_TRUE(team.contains(QStringLiteral("Relatório de Treino")));
    EXPECT_TRUE(team.contains(QStringLiteral("LEÕES — Peso")));
    EXPECT_TRUE(team.contains(QStringLiteral("Período: todo o período")));
    EXPECT_TRUE(team.contains(QStringLiteral("LEÕES tem 2 atletas com medição de Peso")));
    EXPECT_TRUE(team.contains(QStringLiteral("Evolução por atleta")));
    // Ana's row: count 2, first 70,0 kg, last 71,0 kg and a change of +1,0 kg.
    EXPECT_TRUE(team.contains(QStringLiteral("Ana (#7) 2 70,0 kg 71,0 kg +1,0 kg")));

    // With a focus player the export becomes the athlete document, named after her.
    report->setFocusPlayer(10);
    tap(visible(report, QStringLiteral("pdfButton")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return captured->calls == 2 && !report->isExporting(); }, 20000));
    EXPECT_EQ(captured->fileName, QStringLiteral("treino_fis_peso_ana.pdf"));
    const QString athlete = flattened(readPdf(captured->bytes).text);
    EXPECT_TRUE(athlete.contains(QStringLiteral("Ana (#7) tem 2 medições de Peso")));
    EXPECT_TRUE(athlete.contains(QStringLiteral("Desde a 1ª")));
    EXPECT_TRUE(athlete.contains(QStringLiteral("08/03/24 71,0 kg +1,0 kg")));

    // Saved, but no viewer opened it: the coach is told where the file is, not that it failed.
    captured->answer = {ShareOutcome::savedNotOpened, QStringLiteral("sem visualizador"),
                        QStringLiteral("/home/treinador/Documentos/treino_fis_peso_ana.pdf")};
    // A third export, this time with the saved-but-not-opened answer.
    tap(visible(report, QStringLiteral("pdfButton")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return captured->calls == 3 && !report->isExporting(); }, 20000));
    // The toast follows the export's end; the earlier exports' toasts may still be showing.
    const QString whereItIs =
        QStringLiteral("O PDF foi salvo, mas este aparelho não conseguiu abri-lo. Ele está "
                       "na pasta /home/treinador/Documentos, com o nome "
                       "treino_fis_peso_ana.pdf.");
    // The message splits the saved path into its folder and its file name.
    AppToast *toast = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            toast = currentAppToast(report);
            return toast && toast->message() == whereItIs;
        },
        20000));
    // A file that was saved but not opened gives a warning, not an error.
    EXPECT_EQ(toast->kind(), AppToastKind::warn);
}

TEST_F(TrainingReportTest, ComparisonAndPeriodOnTheScreen) {
    const QString a = QStringLiteral("fis_salto_vertical_parado"); // cm, higher is better
    const QString b = QStringLiteral("fis_alcance_pe");            // cm, higher is better
    const QString c = QStringLiteral("fis_estatura");              // cm, neutral
    // Inputs built by hand, all on team 1: a has three measures, b two and c one.
    TrainingReportInputs in;
    in.team = Team{1, QStringLiteral("Leões"), std::nullopt};
    in.players = app().state().state().players;
    in.sessions = {trainingSession(1, 1, QDate(2024, 3, 1)),
                   trainingSession(2, 1, QDate(2024, 3, 8))};
    in.measures = {trainingMeasure(1, 1, 10, 40, a),  trainingMeasure(2, 2, 10, 42, a),
                   trainingMeasure(3, 1, 11, 38, a),  trainingMeasure(4, 1, 10, 220, b),
                   trainingMeasure(5, 2, 10, 224, b), trainingMeasure(6, 1, 10, 170, c)};
    in.onReload = []() -> QCoro::Task<void> { co_return; };
    auto *report = new TrainingReport(app(), in);
    window->setFirstPage(report);
    settle();
    // a is the most measured exercise, so it takes the focus.
    EXPECT_EQ(report->exerciseId(), a);
    auto *compare = visible<AppButton>(report, QStringLiteral("compareButton"));
    ASSERT_TRUE(compare);
    EXPECT_EQ(compare->text(), QStringLiteral("Comparar"));
    tap(compare);
    QWidget *d = dialog(QStringLiteral("comparisonDialog"));
    ASSERT_TRUE(d);
    // c is neutral, so it is not offered for comparison with a.
    EXPECT_FALSE(visible(d, QStringLiteral("compare_") + c)) << "another direction";
    QWidget *tick = visible(d, QStringLiteral("compare_") + b);
    ASSERT_TRUE(tick);
    // On the box itself: the row is wider than its box and label.
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
    // Three series: ana and bia for a, then ana for b, each labelled by its exercise.
    ASSERT_EQ(report->series().size(), 3);
    EXPECT_EQ(report->series()[0].qualificador, trainingExercise(a)->label);
    EXPECT_EQ(report->series()[2].qualificador, trainingExercise(b)->label);
    EXPECT_EQ(visible<AppButton>(report, QStringLiteral("compareButton"))->text(),
              QStringLiteral("Comparando 2"));
    for (AppModalRoute *route : window->openModals()) route->dismiss();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->hasOpenModal(); }, 20000));

    // A neutral focus keeps the ticked exercise without drawing it.
    report->selectExercise(*trainingExercise(c));
    // A neutral focus draws only its own series and hides the compare button, while b stays
    // ticked.
    EXPECT_EQ(report->series().size(), 1);
    EXPECT_FALSE(visible(report, QStringLiteral("compareButton")));
    EXPECT_TRUE(report->comparedIds().contains(b));
    report->selectExercise(*trainingExercise(a));
    EXPECT_EQ(report->series().size(), 3);

    // A period narrows the series; "Limpar período" brings everything back.
    report->setPeriod(TrainingPeriod{QDate(2024, 3, 8), QDate(2024, 3, 8)});
    // On 8 March only ana has marks for a and b, so bia's series drops out and ana's a series has
    // one point.
    ASSERT_EQ(report->series().size(), 2);
    EXPECT_EQ(report->series()[0].points.size(), 1);
    tap(visible(report, QStringLiteral("clearPeriod")));
    // Clearing sets the period back to none, and the three series return.
    EXPECT_FALSE(report->period());
    ASSERT_EQ(report->series().size(), 3);
    EXPECT_EQ(report->series()[1].player.id, 10);
    EXPECT_EQ(report->series()[1].points.size(), 2);

    // Every redraw builds new rows; the same content at the same width is not measured again.
    settle();
    // measureCount counts the table's text measurements. Clearing the focus when none is set
    // redraws the same rows at the same width, so the count must not rise.
    const int measured = report->measuresTable()->measureCount();
    report->setFocusPlayer(std::nullopt);
    settle();
    EXPECT_EQ(report->measuresTable()->measureCount(), measured);
}

} // namespace
} // namespace tessaly::test
