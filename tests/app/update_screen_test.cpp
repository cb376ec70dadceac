#include "app_fixture.h"
#include "presentation/kit/app_text.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSignalSpy>

namespace tessaly::test {
namespace {

using detail::UpdateAvailableScreen;

class UpdateScreen : public AppTest {
protected:
    UpdateAvailableScreen &show(UpdateInfo info = offeredUpdate(),
                                QString current = QStringLiteral("1.2.3")) {
        screen =
            new UpdateAvailableScreen(std::move(info), std::move(current), installer.function());
        screen->resize(900, 700);
        screen->show();
        settle();
        return *screen;
    }
    QAbstractButton *button() const {
        return screen->findChild<QAbstractButton *>(QStringLiteral("updateButton"));
    }
    QWidget *bar() const { return screen->findChild<QWidget *>(QStringLiteral("updateProgress")); }
    QString notice() const {
        auto *text = screen->findChild<AppText *>(QStringLiteral("updateNotice"));
        return text && text->isVisible() ? text->text() : QString();
    }
    void tap() {
        button()->click();
        settle();
    }
    void endAttempt() {
        installer.finish = true;
        ASSERT_TRUE(QTest::qWaitFor([this] { return !screen->isBusy(); }, 15000));
        settle();
    }

    ScriptedInstaller installer;
    QPointer<UpdateAvailableScreen> screen;
};

TEST_F(UpdateScreen, ShowsBothVersionsAndTheNotesOnlyWhenThereAreSome) {
    show();
    auto *versions = screen->findChild<AppText *>(QStringLiteral("updateVersions"));
    ASSERT_NE(versions, nullptr);
    EXPECT_EQ(
        versions->text(),
        QStringLiteral(
            "Sua versão é a 1.2.3 e já existe a 1.4.0. Atualize para continuar usando o Tessaly."));
    auto *notes = screen->findChild<AppText *>(QStringLiteral("updateNoteLines"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->text().split(QChar::LineSeparator),
              (QStringList{QStringLiteral("Relatórios mais rápidos"),
                           QStringLiteral("Correções no placar")}));
    bool heading = false;
    for (AppText *t : screen->findChildren<AppText *>())
        heading |= t->text() == QStringLiteral("NOVIDADES DA 1.4.0");
    EXPECT_TRUE(heading);
    EXPECT_EQ(button()->text(), QStringLiteral("Baixar e atualizar"));
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_TRUE(notice().isEmpty());
    delete screen;

    show(offeredUpdate({}));
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("updateNotes")), nullptr);
    delete screen;
}

TEST_F(UpdateScreen, AnAttemptShowsProgressAndEndsWithItsMessage) {
    show();
    tap();
    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(button()->text(), QStringLiteral("Baixando e instalando…"));
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(screen->progress(), std::nullopt) << "indeterminate until a fraction arrives";
    ASSERT_TRUE(installer.progress);
    installer.progress(0.25);
    EXPECT_EQ(screen->progress(), 0.25);
    installer.progress(0.75);
    EXPECT_EQ(screen->progress(), 0.75);

    // Taps while busy start nothing. The animated click lands after a delay: wait for it, or
    // it could land after the attempt ended and start another.
    QSignalSpy clicks(button(), &QAbstractButton::clicked);
    tap();
    button()->animateClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks.count() == 2; }, 15000));
    settle();
    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(installer.calls, 1);

    struct Case {
        std::optional<QString> answer;
        std::optional<QString> raise;
        QString shown;
    } cases[] = {
        {QStringLiteral("Falha ao baixar (404)."), std::nullopt,
         QStringLiteral("Falha ao baixar (404).")},
        {std::nullopt, std::nullopt,
         QStringLiteral("Conclua a instalação e reabra o app. Se você cancelou, toque em \"Baixar "
                        "e atualizar\" novamente.")},
        {std::nullopt, QStringLiteral("disco cheio"), QStringLiteral("disco cheio")},
    };
    for (const Case &c : cases) {
        if (!screen->isBusy()) tap();
        ASSERT_TRUE(screen->isBusy());
        EXPECT_TRUE(notice().isEmpty()) << "a new attempt hides the last outcome";
        installer.answer = c.answer;
        installer.raise = c.raise;
        endAttempt();
        EXPECT_FALSE(screen->isBusy());
        EXPECT_EQ(screen->progress(), std::nullopt);
        EXPECT_EQ(screen->error(), c.shown);
        EXPECT_EQ(notice(), c.shown);
        EXPECT_FALSE(bar()->isVisible());
        EXPECT_EQ(button()->text(), QStringLiteral("Baixar e atualizar"));
    }
    EXPECT_EQ(installer.calls, 3);
}

TEST_F(UpdateScreen, ProgressAfterTheScreenIsGoneIsIgnored) {
    show();
    tap();
    ASSERT_TRUE(installer.progress);
    delete screen;
    settle();
    installer.progress(0.5);
    installer.finish = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return installer.running == 0; }, 15000));
    settle();
    EXPECT_TRUE(screen.isNull());
}

} // namespace
} // namespace tessaly::test
