/*
 * Builds sample screens from the app's kit widgets with fixed Portuguese texts. makeKitGalleryPage
 * returns a page with a shell bar above a scrolling body of buttons, fields, toggles, tabs and a
 * card, all laid on the home screen background. openGalleryDialog and openGallerySheet show a
 * sample alert dialog and a bottom sheet over a given widget. Every callback is empty or only
 * closes its modal, so nothing acts on data. Widgets are created without parents and handed to
 * layouts, which give them their owner.
 */
#include "kit_gallery.h"

#include "core/theme/app_icons.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_dialog_kit.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_shell_bar.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_widgets.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/wrap_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace tessaly::test {

namespace {

AppText *heading(const QString &text) {
    // Section titles use the theme's small title style in the muted colour.
    return new AppText(text, currentAppTheme().text(AppTextRole::titleSmall), AppColor::textMuted);
}

// Controls side by side, running on below where the window is narrow.
QWidget *row(std::initializer_list<QWidget *> widgets) {
    auto *box = new QWidget();
    // WrapLayout with 10 of spacing each way lets the row run onto further lines when the width
    // runs out.
    auto *l = new WrapLayout(box, 10, 10);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets) l->addWidget(w);
    return box;
}

QWidget *field(const QString &caption, QWidget *input) {
    auto *box = new QWidget();
    // The fixed 124 width gives every field in a row the same size, so they wrap at the same
    // points.
    box->setFixedWidth(124);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(new AppFieldLabel(caption));
    l->addWidget(input);
    return box;
}

} // namespace

QWidget *makeKitGalleryPage() {
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Navigation and the second callback are no-ops, so the bar is only shown.
    column->addWidget(new AppShellBar(
        QStringLiteral("Início"), AppNavDest::home, [](AppNavDest) {}, [] {}));

    auto *body = new QWidget();
    auto *b = new QVBoxLayout(body);
    b->setContentsMargins(24, 20, 24, 20);
    b->setSpacing(12);

    b->addWidget(new AppText(QStringLiteral("Olá, Treinador"), AppTextRole::headlineLarge));
    b->addWidget(new AppText(
        QStringLiteral("Tudo pronto para o próximo jogo. 12 atletas · 3 jogos em andamento"),
        AppTextRole::bodyMedium, AppColor::textSoft));

    b->addWidget(heading(QStringLiteral("Botões")));
    // One button each for the leading glyph, disabled and busy states, with the busy one showing
    // "Entrando…" as its label.
    auto *withIcon = new AppFilledButton(QStringLiteral("Novo jogo"));
    withIcon->setLeadingGlyph(glyph::add);
    auto *disabled = new AppFilledButton(QStringLiteral("Salvar"));
    disabled->setEnabled(false);
    auto *busy = new AppFilledButton(QStringLiteral("Entrar"));
    busy->setBusy(true, QStringLiteral("Entrando…"));
    b->addWidget(
        row({new AppFilledButton(QStringLiteral("Salvar alterações")), withIcon, disabled, busy}));
    b->addWidget(row({new AppButton(QStringLiteral("Editar"), AppButtonVariant::tonal),
                      new AppOutlinedButton(QStringLiteral("Exportar PDF")),
                      new AppTextButton(QStringLiteral("Cancelar")),
                      new AppDangerButton(QStringLiteral("Excluir time")),
                      new AppButton(QStringLiteral("Confirmar"), AppButtonVariant::elevated),
                      new AppIconButton(glyph::edit, QStringLiteral("Editar"))}));

    b->addWidget(heading(QStringLiteral("Campos")));
    auto *name = new QLineEdit();
    name->setPlaceholderText(QStringLiteral("Ex.: Leões do Norte"));
    auto *filled = new QLineEdit(QStringLiteral("Tigres"));
    auto *wrong = new QLineEdit(QStringLiteral("12a"));
    // Setting kAppErrorProperty to true shows the field in its error state.
    wrong->setProperty(kAppErrorProperty, true);
    auto *combo = new QComboBox();
    combo->addItems({QStringLiteral("Armador"), QStringLiteral("Ala"), QStringLiteral("Pivô")});
    b->addWidget(row({field(QStringLiteral("Nome do time"), name),
                      field(QStringLiteral("Adversário"), filled),
                      field(QStringLiteral("Camisa"), wrong),
                      field(QStringLiteral("Posição"), combo)}));

    auto *check = new QCheckBox(QStringLiteral("Lembrar de mim"));
    check->setChecked(true);
    auto *check2 = new QCheckBox(QStringLiteral("Estatísticas do adversário"));
    auto *radio = new QRadioButton(QStringLiteral("Casa"));
    radio->setChecked(true);
    auto *radio2 = new QRadioButton(QStringLiteral("Fora"));
    auto *progress = new QProgressBar();
    progress->setValue(62);
    progress->setTextVisible(false);
    // A 4 px tall bar at 62 with no text shows only the track and the fill.
    progress->setFixedSize(180, 4);
    auto *spin = new QSpinBox();
    spin->setValue(4);
    b->addWidget(row({check, check2, radio, radio2, spin, progress, new AppProgressRing(28),
                      new AppChip(QStringLiteral("Temporada 2024")),
                      new AppChip(QStringLiteral("Casa"), glyph::home, [] {})}));

    auto *tabs = new QTabBar();
    tabs->addTab(QStringLiteral("Resumo"));
    tabs->addTab(QStringLiteral("Defesa"));
    // In a narrow window the tabs share the bar and cut their labels.
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideRight);
    // An Ignored horizontal policy lets the bar shrink below the width of its tabs, which is where
    // the elision takes effect.
    tabs->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    b->addWidget(tabs);
    auto *card = new AppCard();
    auto *c = new QVBoxLayout(card);
    c->setContentsMargins(16, 14, 16, 16);
    c->setSpacing(8);
    c->addWidget(new AppText(QStringLiteral("LEÕES × TIGRES · quarto 3 · 45 × 40"),
                             AppTextRole::titleMedium));
    c->addWidget(new AppModalRow(glyph::play, QStringLiteral("Continuar este scout"),
                                 QStringLiteral("Volta exatamente onde você parou"), false, true,
                                 [] {}));
    c->addWidget(new AppModalRow(glyph::groups, QStringLiteral("Times e elenco"), std::nullopt,
                                 true, false, [] {}));
    b->addWidget(card);
    b->addStretch(1);

    // The body scrolls vertically, and stretch 1 gives it all the height below the shell bar.
    QScrollArea *scroll = verticalScrollArea();
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    return new ScreenBackground(AppScreenBg::home, content);
}

void openGalleryDialog(QWidget *context) {
    // The modal yields true only through "Excluir". Both "Cancelar" and the title's close action
    // dismiss it without a value.
    showAppModal<bool>(context, [context](const AppModal<bool> &modal) {
        auto *dialog = new AppAlertDialog();
        dialog->setTitle(new AppModalTitle(QStringLiteral("Excluir time"),
                                           QStringLiteral("Leões do Norte · 12 atletas · 8 jogos"),
                                           [modal] { modal.dismiss(); }));
        auto *body = new QWidget();
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(
            new AppText(QStringLiteral("Os jogos e as estatísticas do time continuam salvos. "
                                       "Digite o nome do time para confirmar."),
                        currentAppTheme().text(AppTextRole::bodyMedium).withLineHeight(1.5),
                        AppColor::textMuted));
        l->addSpacing(14);
        l->addWidget(new AppFieldLabel(QStringLiteral("Nome do time")));
        auto *field = new QLineEdit();
        field->setPlaceholderText(QStringLiteral("Leões do Norte"));
        l->addWidget(field);
        l->addSpacing(12);
        l->addWidget(new AppModalRow(glyph::trash, QStringLiteral("Excluir também os jogos"),
                                     QStringLiteral("Remove 8 jogos finalizados"), false, false,
                                     [] {}));
        l->addSpacing(6);
        l->addWidget(new AppModalRow(glyph::settings, QStringLiteral("Manter estatísticas"),
                                     std::nullopt, true, false, [] {}));
        followModalBodyWidth(body, context);
        dialog->setContent(body);
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setOnTap([modal] { modal.dismiss(); });
        dialog->addAction(cancel);
        dialog->addAction(
            new AppDangerButton(QStringLiteral("Excluir"), [modal] { modal.close(true); }));
        return dialog;
    });
}

} // namespace tessaly::test

namespace tessaly::test {

void openGallerySheet(QWidget *context) {
    // The result is the index of the chosen row: i = 1 shows "Jogador 5" and closes with 1. Only
    // the first row gets true for its fourth argument. The lambdas capture modal by value, so each
    // row holds its own handle.
    showAppBottomSheet<int>(context, [](const AppModal<int> &modal) {
        auto *body = new QWidget();
        auto *l = new QVBoxLayout(body);
        l->setContentsMargins(22, 0, 22, 20);
        l->setSpacing(8);
        l->addWidget(new AppText(QStringLiteral("Substituição"), AppTextRole::titleLarge));
        l->addWidget(new AppText(QStringLiteral("Escolha quem entra no lugar de #7."),
                                 AppTextRole::bodySmall, AppColor::textMuted));
        for (int i = 0; i < 3; ++i) {
            l->addWidget(new AppModalRow(glyph::person, QStringLiteral("Jogador %1").arg(i + 4),
                                         std::nullopt, i == 0, false,
                                         [modal, i] { modal.close(i); }));
        }
        // "Cancelar" dismisses without an index and sits at the right edge under the rows.
        auto *cancel = new AppTextButton(QStringLiteral("Cancelar"));
        cancel->setOnTap([modal] { modal.dismiss(); });
        l->addWidget(cancel, 0, Qt::AlignRight);
        return body;
    });
}

} // namespace tessaly::test
