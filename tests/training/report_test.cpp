// The evolution report section offscreen, over a real state and tessaly-server.
#include "core/app_state/app_state_notifier.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_window.h"
#include "presentation/training/training_evolution_section.h"
#include "training_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

namespace tessaly::test {
namespace {

class TrainingReportTest : public TrainingLive {
protected:
    void SetUp() override {
        setAppAnimationsEnabled(false);
        app().state().build();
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
        base = 100000 * ++round;
        TrainingMeasure hits =
            trainingMeasure(base + 3, base + 901, 11, 4, QStringLiteral("qdr_lance_livre_30"));
        hits.total = 10;
        runTask(store().api().pushSession(trainingSession(base + 900, 1, QDate(2024, 3, 1)),
                                          {trainingMeasure(base + 1, base + 900, 10, 70),
                                           trainingMeasure(base + 2, base + 900, 11, 60)}));
        runTask(store().api().pushSession(
            trainingSession(base + 901, 1, QDate(2024, 3, 8), QStringLiteral("quadra")),
            {hits, trainingMeasure(base + 4, base + 901, 10, 71)}));
        window = std::make_unique<AppWindow>();
        window->resize(1280, 900);
        window->show();
    }
    void TearDown() override { window.reset(); }

    TrainingEvolutionSection *open(qint64 teamId) {
        auto *section =
            new TrainingEvolutionSection(app(), teamId, std::nullopt, std::nullopt, [] {});
        window->setFirstPage(section);
        QSignalSpy loaded(section, &TrainingEvolutionSection::loaded);
        EXPECT_TRUE(loaded.wait(20000));
        return section;
    }

    QString email;
    qint64 base = 0;
    std::unique_ptr<AppWindow> window;
};

TEST_F(TrainingReportTest, FiltersDeletionAndStaleState) {
    TrainingEvolutionSection *section = open(1);
    EXPECT_EQ(section->exerciseId(), QStringLiteral("fis_peso")) << "the most measured exercise";
    ASSERT_EQ(section->series().size(), 2);
    EXPECT_EQ(section->series()[0].player.id, 11) << "jersey order";
    EXPECT_EQ(section->series()[1].points.size(), 2);
    auto *athletes = section->findChild<QComboBox *>(QStringLiteral("athleteFilter"));
    ASSERT_TRUE(athletes);
    athletes->setCurrentIndex(1);
    emit athletes->activated(1);
    ASSERT_EQ(section->series().size(), 1);
    EXPECT_EQ(section->series()[0].player.id, 11);
    section->setFocusPlayer(std::nullopt);
    section->selectExercise(QStringLiteral("qdr_lance_livre_30"));
    ASSERT_EQ(section->series().size(), 1);
    EXPECT_DOUBLE_EQ(section->series()[0].points[0].compared(), 40);
    section->selectExercise(QStringLiteral("fis_peso"));

    // Deleting a measure takes it out of the table and the chart.
    AppButton *del = nullptr;
    for (auto *b :
         section->findChildren<AppButton *>(QStringLiteral("delete_") + QString::number(base + 4)))
        if (b->isVisible()) del = b;
    ASSERT_TRUE(del);
    QSignalSpy reloaded(section, &TrainingEvolutionSection::loaded);
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_TRUE(reloaded.wait(20000));
    for (auto *b :
         section->findChildren<AppButton *>(QStringLiteral("delete_") + QString::number(base + 4)))
        EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(section->series()[1].points.size(), 1);

    // The server gone: the report stays with the warning above it.
    server->stop();
    QSignalSpy again(section, &TrainingEvolutionSection::loaded);
    runTask(section->carregar());
    EXPECT_EQ(section->failure(), TrainingLoadFailure::rede);
    bool warned = false;
    for (auto *w : section->findChildren<QWidget *>(QStringLiteral("staleWarning")))
        warned = warned || w->isVisible();
    EXPECT_TRUE(warned);
    EXPECT_EQ(section->series().size(), 2);
    server->restart();
}

TEST_F(TrainingReportTest, OnlyTheNewestLoadOfTheCurrentTeamIsShown) {
    TrainingEvolutionSection *section = open(2);
    EXPECT_TRUE(section->series().isEmpty());
    // A load for team 1 starts, then the team changes back before it answers.
    QSignalSpy loaded(section, &TrainingEvolutionSection::loaded);
    section->setTeam(1);
    section->setTeam(2);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return loaded.count() > 0 && !section->isLoading(); }, 20000));
    EXPECT_TRUE(section->measures().isEmpty()) << "team 1's answer is never shown under team 2";
}

} // namespace
} // namespace tessaly::test
