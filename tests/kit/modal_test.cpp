#include "kit/kit_fixture.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_fonts.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "support/screen_fit_check.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace tessaly;
using tessaly::test::KitFixture;

namespace {

struct Built {
    QPointer<AppAlertDialog> dialog;
    QPointer<AppDangerButton> confirm;
    QPointer<AppModalTitle> title;
    QPointer<QLineEdit> field;
};

// A dialog with a title (close button without its own action), a field and an action
// that closes it with 42.
auto buildInto(Built &b) {
    return [&b](const AppModal<int> &modal) {
        b.dialog = new AppAlertDialog();
        b.title = new AppModalTitle(QStringLiteral("Excluir time"), QStringLiteral("Leões"));
        b.dialog->setTitle(b.title);
        auto *body = new QWidget();
        auto *l = new QVBoxLayout(body);
        b.field = new QLineEdit();
        l->addWidget(new AppFieldLabel(QStringLiteral("Nome")));
        l->addWidget(b.field);
        b.dialog->setContent(body);
        b.confirm = new AppDangerButton(QStringLiteral("Excluir"), [modal] { modal.close(42); });
        b.dialog->addAction(b.confirm);
        return b.dialog.data();
    };
}

QPoint veilPoint(AppModalRoute *route) {
    return QPoint(5, route->height() - 5); // a corner, far from the centred dialog
}

} // namespace

using Modal = KitFixture;

TEST_F(Modal, OpensOverTheWindowAndYieldsTheValueItIsClosedWith) {
    Built b;
    auto task = showAppModal<int>(home, buildInto(b));
    ASSERT_TRUE(window->hasOpenModal());
    AppModalRoute *route = window->openModals().first();
    EXPECT_EQ(route->parentWidget(), window.get());
    EXPECT_EQ(route->geometry(), window->rect());
    EXPECT_TRUE(route->isAncestorOf(b.confirm));
    // The dialog sits centred on the window, as wide as its content asks.
    EXPECT_EQ(b.dialog->geometry().center().x(), window->rect().center().x());
    QTest::mouseClick(b.confirm, Qt::LeftButton);
    EXPECT_EQ(resultOf(std::move(task)), std::optional<std::optional<int>>(42));
    settle();
    EXPECT_FALSE(window->hasOpenModal());
    EXPECT_TRUE(window->findChildren<AppModalRoute *>().isEmpty());
}

TEST_F(Modal, DismissibleDialogClosesWithoutValueOnEscapeVeilOrCloseButton) {
    const std::function<void(AppModalRoute *, const Built &)> closers[] = {
        [](AppModalRoute *route, const Built &) { QTest::keyClick(route, Qt::Key_Escape); },
        [](AppModalRoute *route, const Built &) {
            QTest::mouseClick(route, Qt::LeftButton, {}, veilPoint(route));
        },
        [](AppModalRoute *, const Built &b) {
            QTest::mouseClick(b.title->closeButton(), Qt::LeftButton);
        },
    };
    for (const auto &close : closers) {
        Built b;
        auto task = showAppModal<int>(home, buildInto(b));
        ASSERT_TRUE(window->hasOpenModal());
        close(window->openModals().first(), b);
        EXPECT_EQ(resultOf(std::move(task)), closedWithoutValue());
        settle();
        EXPECT_FALSE(window->hasOpenModal());
    }
}

TEST_F(Modal, NonDismissibleDialogIgnoresEscapeAndVeilButClosesByItsOwnAction) {
    Built b;
    auto task = showAppModal<int>(home, buildInto(b), false);
    AppModalRoute *route = window->openModals().first();
    QTest::keyClick(route, Qt::Key_Escape);
    QTest::keyClick(b.field, Qt::Key_Escape); // Escape from inside the dialog as well
    QTest::mouseClick(route, Qt::LeftButton, {}, veilPoint(route));
    settle();
    EXPECT_TRUE(window->hasOpenModal());
    // A click on the dialog itself, outside its controls, is no veil tap either.
    QTest::mouseClick(b.dialog, Qt::LeftButton, {}, QPoint(b.dialog->width() / 2, 4));
    settle();
    EXPECT_TRUE(window->hasOpenModal());
    QTest::mouseClick(b.confirm, Qt::LeftButton);
    EXPECT_EQ(resultOf(std::move(task)), std::optional<std::optional<int>>(42));
}

TEST_F(Modal, ClosingReachesTheCallerOnALaterTurnOfTheEventLoop) {
    Built b;
    bool resumed = false;
    QObject context;
    QCoro::connect(showAppModal<int>(home, buildInto(b)), &context,
                   [&](std::optional<int>) { resumed = true; });
    window->openModals().first()->closeWith(std::any(7));
    EXPECT_FALSE(resumed); // not inside the handler that closed it
    settle();
    EXPECT_TRUE(resumed);
}

TEST_F(Modal, StackedDialogsAllCloseWhenTheWindowPopsToItsFirstPage) {
    Built first, second;
    auto a = showAppModal<int>(home, buildInto(first));
    auto b = showAppModal<int>(first.confirm, buildInto(second), false);
    ASSERT_EQ(window->openModals().size(), 2);
    EXPECT_EQ(window->openModals().last()->dialog(), second.dialog.data());
    window->popToFirst();
    EXPECT_EQ(resultOf(std::move(a)), closedWithoutValue());
    EXPECT_EQ(resultOf(std::move(b)), closedWithoutValue());
    EXPECT_FALSE(window->hasOpenModal());
}

TEST_F(Modal, FocusStaysInsideTheDialogAndReturnsAfterwards) {
    auto *pageField = new QLineEdit(home);
    pageField->show();
    pageField->setFocus();
    settle();
    Built b;
    auto task = showAppModal<int>(home, buildInto(b));
    settle();
    AppModalRoute *route = window->openModals().first();
    ASSERT_TRUE(route->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == route);
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(route->isAncestorOf(QApplication::focusWidget())) << "tab " << i;
    }
    pageField->setFocus(); // something under the veil asks for focus
    EXPECT_TRUE(route->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == route);
    QTest::mouseClick(b.confirm, Qt::LeftButton);
    resultOf(std::move(task));
    EXPECT_EQ(QApplication::focusWidget(), pageField);
}

TEST_F(Modal, EntranceRunsWithAnimationsAndEndsWithTheRealDialogInPlace) {
    setAppAnimationsEnabled(true);
    Built b;
    auto task = showAppModal<int>(home, buildInto(b));
    // While the picture rises into place, the real dialog waits outside the view.
    EXPECT_LT(b.dialog->geometry().right(), 0);
    // A loaded machine may drop frames, so wait for the end state rather than a fixed time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->rect().contains(b.dialog->geometry()); },
                                appMetrics::dialogAnimationMs + 5000));
    window->openModals().first()->dismiss();
    EXPECT_EQ(resultOf(std::move(task)), closedWithoutValue());
    // The result arrives at once; the dialog leaves over the same 220 ms.
    EXPECT_FALSE(window->findChildren<AppModalRoute *>().isEmpty());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->findChildren<AppModalRoute *>().isEmpty(); }, 20000));
}

TEST_F(Modal, RowsShowSelectionAndEmphasisInTheirPaint) {
    const AppTokens &t = AppTokensOf::tokens();
    const auto render = [](AppModalRow &row) {
        row.resize(320, 48);
        return row.grab().toImage();
    };
    const auto count = [](const QImage &img, QRect area, const QColor &c) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor p = img.pixelColor(x, y);
                if (std::abs(p.red() - c.red()) < 24 && std::abs(p.green() - c.green()) < 24 &&
                    std::abs(p.blue() - c.blue()) < 24)
                    ++n;
            }
        return n;
    };
    AppModalRow emphasis(glyph::play, QStringLiteral("Continuar"), std::nullopt, false, true,
                         [] {});
    AppModalRow plain(glyph::play, QStringLiteral("Continuar"), std::nullopt, false, false, [] {});
    AppModalRow selected(glyph::play, QStringLiteral("Continuar"), std::nullopt, true, false,
                         [] {});
    const QImage e = render(emphasis), p = render(plain), s = render(selected);
    const QRect icon(14, 12, 22, 24), mark(320 - 14 - 19, 12, 20, 24);
    EXPECT_GT(count(e, icon, t.accentText), 10);           // accent glyph
    EXPECT_EQ(count(p, icon, t.accentText), 0);            // muted glyph
    EXPECT_EQ(count(e, mark, t.accentText), 0);            // no trailing mark without selection
    EXPECT_GT(count(s, mark, t.accentText), 10);           // the check mark
    EXPECT_EQ(e.pixelColor(160, 2), p.pixelColor(160, 2)); // same neutral fill as a plain row
}

// A list of very long names in a dialog that scrolls: each row stays at most two lines
// tall, and the scroll bar sits beside the rows instead of over their right border.
TEST_F(Modal, LongRowsAreElidedAndTheScrollBarLeavesTheirEdgeClear) {
    const QString longName = QStringLiteral("Associação Atlética ").repeated(15);
    QPointer<QWidget> body;
    auto task = showAppModal<int>(home, [&body, &longName](const AppModal<int> &) {
        auto *dialog = new AppAlertDialog();
        dialog->setTitle(new AppModalTitle(QStringLiteral("Times")));
        body = new QWidget();
        body->setFixedWidth(396);
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 30; ++i)
            l->addWidget(
                new AppModalRow(glyph::groups, longName, std::nullopt, false, false, [] {}));
        dialog->setContent(body);
        return dialog;
    });
    settle();
    ASSERT_NE(body, nullptr);
    auto *row = body->findChild<AppModalRow *>();
    ASSERT_NE(row, nullptr);
    const QFontMetricsF fm(appFont(AppTextRole::bodyMedium));
    EXPECT_LE(row->height(), 2 * 13 + 3 * fm.lineSpacing());
    auto *scroll = qobject_cast<QScrollArea *>(body->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_GE(scroll->viewport()->width(), body->width());
}

// A long title or text never widens a dialog: it wraps within the body's width (the one the
// dialog chose, or the usual 440 less the insets), the body spans the dialog from inset to
// inset, the dialog is as tall as that width needs (a window narrower than a dialog too), and
// actions that do not fit side by side are stacked, the last one on top; a leading action
// stands apart, at the left end of the row or under the stack at its own width.
TEST_F(Modal, TitlesAndTextsWrapWithinTheBodyAndActionsStackWhenTheyDoNotFit) {
    const QString club =
        QStringLiteral("ASSOCIAÇÃO ATLÉTICA RECREATIVA E CULTURAL DOS AMIGOS DO BASQUETE DO PARÁ");
    struct Case {
        const char *what;
        int windowWidth;
        std::optional<int> bodyWidth; // fixed, when the dialog chooses it
        bool scrolls;
        int actions;
        int expectedWidth;
        int windowHeight = 700;
        // The first action is added as the leading one.
        bool firstLeads = false;
    };
    const Case cases[] = {
        {"fixed body", 1280, 386, true, 0, 430},
        {"fixed body, narrow window", 800, 386, true, 0, 430},
        {"body of the usual width, window of 360", 360, int(modalBodyWidth(360.0)), true, 0, 331},
        {"fixed body, not scrolling", 1280, 440, false, 0, 440},
        {"free body", 1280, std::nullopt, true, 2, 440},
        {"free body, small window", 420, std::nullopt, true, 2, 386},
        {"free body, window narrower than a dialog", 300, std::nullopt, true, 2, 280, 1600},
        {"three long actions", 1280, std::nullopt, true, 3, 440},
        {"three long actions, the first leading", 1280, std::nullopt, true, 3, 440, 700, true},
        {"two actions, the first leading, window narrower than a dialog", 300, std::nullopt, true,
         2, 280, 1600, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        window->resize(c.windowWidth, c.windowHeight);
        settle();
        QPointer<AppAlertDialog> dialog;
        QPointer<QWidget> body;
        QList<QPointer<QWidget>> buttons;
        auto task = showAppModal<int>(home, [&](const AppModal<int> &) {
            dialog = new AppAlertDialog();
            dialog->setTitle(new AppModalTitle(club, club + QStringLiteral(" × ") + club));
            body = new QWidget();
            if (c.bodyWidth) body->setFixedWidth(*c.bodyWidth);
            auto *l = new QVBoxLayout(body);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(new AppText(club + QStringLiteral(" ") + club, AppTextRole::bodyMedium));
            l->addWidget(new AppModalRow(glyph::groups, club, club, false, true, [] {}));
            dialog->setContent(
                body, c.bodyWidth && !c.scrolls ? QMargins() : QMargins(22, 0, 22, 20), c.scrolls);
            const QStringList labels{QStringLiteral("Ficar"), QStringLiteral("Sair mesmo assim"),
                                     QStringLiteral("Tentar salvar de novo")};
            for (int i = 0; i < c.actions; ++i) {
                auto *b = new AppDangerButton(labels.at(i), [] {});
                buttons.append(b);
                if (i == 0 && c.firstLeads)
                    dialog->addLeadingAction(b);
                else
                    dialog->addAction(b);
            }
            return dialog.data();
        });
        settle();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->width(), c.expectedWidth);
        // No taller than its content at that width, centred: no empty band above the buttons.
        EXPECT_LE(dialog->height(), dialog->heightForWidth(dialog->width()));
        EXPECT_EQ(dialog->x(), (dialog->parentWidget()->width() - dialog->width()) / 2);
        // The body spans the dialog from inset to inset.
        const QRect inDialog(body->mapTo(dialog, QPoint(0, 0)), body->size());
        const int inset = c.bodyWidth && !c.scrolls ? 0 : 22;
        EXPECT_EQ(inDialog.left(), inset);
        EXPECT_EQ(dialog->width() - 1 - inDialog.right(), inset);
        // Every text is whole: wrapped, not cut, and inside the dialog.
        for (AppText *t : dialog->findChildren<AppText *>()) {
            const QRect r(t->mapTo(dialog, QPoint(0, 0)), t->size());
            EXPECT_TRUE(dialog->rect().contains(r)) << t->text().toStdString();
            EXPECT_GE(t->height(), t->heightForWidth(t->width())) << t->text().toStdString();
        }
        if (c.actions == 3) {
            // Stacked, the last one on top, each spanning the dialog between its insets; a
            // leading one under them all, at its own width.
            ASSERT_EQ(buttons.size(), 3);
            for (int i = 0; i + 1 < 3; ++i)
                EXPECT_GT(buttons[i]->y(), buttons[i + 1]->y() + buttons[i + 1]->height() - 1);
            for (const auto &b : buttons) {
                EXPECT_EQ(b->mapTo(dialog, QPoint()).x(), 22);
                const int right = b == buttons[0] && c.firstLeads ? 22 + b->sizeHint().width()
                                                                  : dialog->width() - 22;
                EXPECT_EQ(b->mapTo(dialog, QPoint(b->width(), 0)).x(), right);
            }
        } else if (c.actions == 2) {
            EXPECT_EQ(buttons[0]->y(), buttons[1]->y());
            EXPECT_LT(buttons[0]->x(), buttons[1]->x());
            // A leading one at the left end of the row, the other at its right end.
            if (c.firstLeads) {
                EXPECT_EQ(buttons[0]->mapTo(dialog, QPoint()).x(), 22);
                EXPECT_EQ(buttons[1]->mapTo(dialog, QPoint(buttons[1]->width(), 0)).x(),
                          dialog->width() - 22);
            }
        }
        window->openModals().last()->dismiss();
        ASSERT_TRUE(noDialogOpen());
        (void)resultOf(std::move(task));
    }
}

// A sentence under a dialog's title that would take three lines beside the close button in
// a narrow window runs under the button instead, when that saves a line; a shorter one, or
// one in a wide window, stays beside it.
TEST_F(Modal, ALongSubtitleRunsUnderTheCloseButtonInANarrowWindow) {
    const QString sentence =
        QStringLiteral("As estatísticas vão para o servidor e o jogo entra nos relatórios.");
    const struct {
        int windowWidth;
        QString subtitle;
        bool under;
    } cases[] = {
        {300, sentence, true},
        {1000, sentence, false},
        {300, QStringLiteral("Leões"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.windowWidth) + " " + c.subtitle.toStdString());
        window->resize(c.windowWidth, 700);
        settle();
        QPointer<AppModalTitle> title;
        auto task = showAppModal<int>(home, [&](const AppModal<int> &) {
            auto *dialog = new AppAlertDialog();
            title = new AppModalTitle(QStringLiteral("Finalizar o jogo?"), c.subtitle);
            dialog->setTitle(title);
            return dialog;
        });
        settle();
        ASSERT_NE(title, nullptr);
        AppText *sub = title->subtitleText();
        const QRect close = title->closeButton()->geometry();
        EXPECT_EQ(close.right(), title->width() - 1);
        EXPECT_EQ(sub->width(), c.under ? title->width() : close.left() - 12);
        if (c.under) {
            EXPECT_GT(sub->geometry().top(), close.bottom());
        }
        EXPECT_LE(sub->shownLines(sub->width()).size(), 2);
        EXPECT_GE(sub->height(), sub->heightForWidth(sub->width()));
        EXPECT_GE(title->height(), sub->geometry().bottom() + 1);
        EXPECT_EQ(title->titleText()->width(), close.left() - 12);
        window->openModals().last()->dismiss();
        ASSERT_TRUE(noDialogOpen());
        (void)resultOf(std::move(task));
    }
}

TEST_F(Modal, BottomSheetStandsOnTheBottomEdgeAndYieldsItsValue) {
    QPointer<AppDangerButton> pick;
    auto task = showAppBottomSheet<int>(home, [&pick](const AppModal<int> &modal) {
        auto *content = new QWidget();
        auto *l = new QVBoxLayout(content);
        pick = new AppDangerButton(QStringLiteral("Escolher"), [modal] { modal.close(5); });
        l->addWidget(pick);
        return content;
    });
    AppModalRoute *route = window->openModals().first();
    EXPECT_EQ(route->placement(), AppModalPlacement::bottomSheet);
    QWidget *sheet = route->dialog();
    EXPECT_EQ(sheet->geometry().bottom(), window->height() - 1);
    EXPECT_EQ(sheet->width(), 640);
    EXPECT_EQ(sheet->geometry().center().x(), window->rect().center().x());
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5)); // above the sheet: the veil
    EXPECT_EQ(resultOf(std::move(task)), closedWithoutValue());

    auto again = showAppBottomSheet<int>(
        home,
        [&pick](const AppModal<int> &modal) {
            pick = new AppDangerButton(QStringLiteral("Escolher"), [modal] { modal.close(5); });
            return pick.data();
        },
        false);
    QTest::keyClick(window->openModals().first(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(window->hasOpenModal());
    QTest::mouseClick(pick, Qt::LeftButton);
    EXPECT_EQ(resultOf(std::move(again)), std::optional<std::optional<int>>(5));
}

// A dialog open while the window narrows lays itself out again: whatever it is (a question,
// a dialog whose body follows the window, a sheet), opened in a wide window and the window
// then narrowed to the narrowest widths, it fits the window and cuts none of its texts.
TEST_F(Modal, DialogsOpenWhileTheWindowNarrowsLayThemselvesOutAgain) {
    const QString club = QStringLiteral("ASSOCIAÇÃO ATLÉTICA VILA NOVA A");
    // A title narrower than the dialog, and a text with a word longer than a line (a path).
    const auto question = [&](const AppModal<int> &modal) {
        auto *dialog = new AppAlertDialog();
        auto *title = new AppModalTitle(QStringLiteral("Descartar o jogo em andamento?"),
                                        NamedText(QStringLiteral("Contra ")).withName(club));
        followModalBodyWidth(title, home, 200);
        dialog->setTitle(title);
        dialog->setContentText(
            NamedText(QStringLiteral("O scout contra "))
                .withName(club)
                .with(QStringLiteral(
                    " será descartado; o arquivo /home/treinadora/.local/share/Tessaly/"
                    "quorvel_data.json guarda o resto.")));
        dialog->addAction(new AppTextButton(QStringLiteral("Cancelar")));
        dialog->addAction(
            new AppDangerButton(QStringLiteral("Descartar e criar"), [modal] { modal.close(1); }));
        return dialog;
    };
    const auto followingBody = [&](const AppModal<int> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setTitle(new AppModalTitle(QStringLiteral("Scout em andamento"),
                                           NamedText::ofName(club + QStringLiteral(" × ") + club)));
        auto *body = new QWidget();
        followModalBodyWidth(body, home, 430);
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        for (const char *label : {"Continuar este scout", "Começar um novo jogo"})
            l->addWidget(new AppModalRow(glyph::play, QString::fromUtf8(label),
                                         QStringLiteral("Volta exatamente onde você parou"), false,
                                         true, [modal] { modal.close(2); }));
        dialog->setContent(body);
        return dialog;
    };
    const auto sheet = [&](const AppModal<int> &modal) {
        auto *body = new QWidget();
        auto *l = new QVBoxLayout(body);
        l->addWidget(
            new AppText(club + QStringLiteral(" · quarto 1 · 0 × 0"), AppTextRole::titleLarge));
        l->addWidget(new AppModalRow(glyph::groups, club, std::nullopt, true, false,
                                     [modal] { modal.close(3); }));
        return body;
    };
    const struct {
        const char *what;
        std::function<QCoro::Task<std::optional<int>>()> open;
    } dialogs[] = {
        {"question", [&] { return showAppModal<int>(home, question); }},
        {"body following the window", [&] { return showAppModal<int>(home, followingBody); }},
        {"sheet", [&] { return showAppBottomSheet<int>(home, sheet); }},
    };
    for (const auto &d : dialogs) {
        for (const int narrow : {300, 360}) {
            SCOPED_TRACE(std::string(d.what) + " narrowed to " + std::to_string(narrow));
            window->resize(1280, 800);
            settle();
            auto task = d.open();
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->hasOpenModal(); }));
            QWidget *dialog = window->openModals().last()->dialog();
            window->resize(narrow, 700);
            QStringList faults;
            EXPECT_TRUE(QTest::qWaitFor([&] {
                faults = test::screenFitFaults(window.get());
                return faults.isEmpty() && dialog->width() <= narrow;
            })) << faults.join(QLatin1Char('\n')).toStdString();
            const QRect box(dialog->mapTo(window.get(), QPoint()), dialog->size());
            EXPECT_TRUE(window->rect().contains(box));
            window->openModals().last()->dismiss();
            ASSERT_TRUE(noDialogOpen());
            (void)resultOf(std::move(task));
        }
    }
}
