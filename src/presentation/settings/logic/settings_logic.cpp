/*
 * Holds the settings page's logic, with no widgets: theme preset lookup and preview colours, and
 * dialog width arithmetic. It also holds the checks for the password change and the deletion word,
 * and the deletion's failure text. Last come the static model of the page's sections and the two
 * legal texts. Nothing here keeps state between calls.
 */
#include "presentation/settings/logic/settings_logic.h"

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"

#include <algorithm>

namespace tessaly::settings {

AppThemePreset currentPresetOf(const AppState &state) {
    // A missing name and a name appThemePresetFromName rejects both fall back to darkBlue.
    if (!state.themePreset) return AppThemePreset::darkBlue;
    return appThemePresetFromName(*state.themePreset).value_or(AppThemePreset::darkBlue);
}

double settingsModalBodyWidth(double windowWidth, double max) {
    // For example, a 1000-wide window with max 440 gives min(876, 396) = 396, while a 100-wide
    // window gives -24, clamped to 0.
    return std::max(0.0, std::min(windowWidth - 124.0, max - 44.0));
}

QColor themePreviewColor(AppThemePreset preset, bool darkInUse) {
    // The accent comes from the previewed preset's own tokens, while the mix direction follows the
    // theme in use.
    const QColor accent = tokensForPreset(preset).accent;
    return darkInUse ? mixToward(accent, Qt::white, 0.30) : mixToward(accent, Qt::black, 0.34);
}

QColor themePreviewBackground(AppThemePreset preset, bool darkInUse) {
    // The background is that same colour at 14 % opacity on a dark theme and 10 % on a light one.
    return withOpacity(themePreviewColor(preset, darkInUse), darkInUse ? 0.14 : 0.10);
}

std::optional<QString> passwordChangeError(const QString &current, const QString &next,
                                           const QString &repeat) {
    // The order decides which sentence wins. For example, current "secret1", new "secret1" and
    // repeat "secret2" report the mismatch rather than the sameness, because the repeat is checked
    // first.
    if (current.isEmpty() || next.isEmpty())
        return QStringLiteral("Preencha a senha atual e a nova.");
    // size() counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as
    // two.
    if (next.size() < 6) return QStringLiteral("A nova senha precisa de 6 caracteres ou mais.");
    if (repeat != next) return QStringLiteral("As duas senhas novas não batem.");
    if (next == current) return QStringLiteral("A senha nova é igual à atual.");
    return std::nullopt;
}

bool deleteConfirmationMatches(const QString &typed) {
    // Leading and trailing blanks are dropped and the text upper-cased, so " excluir " matches,
    // but inner spaces or other letters do not.
    return typed.trimmed().toUpper() == QString::fromUtf16(kDeleteConfirmationWord);
}

QString deleteFailureMessage(const QString &failureText) {
    const QString prefix = QStringLiteral("Exception: ");
    QString message;
    // Only a text starting with "Exception: " carries its own sentence, which is the rest after
    // the prefix, trimmed. For example, "Exception: server down" gives "server down".
    if (failureText.startsWith(prefix)) message = failureText.mid(prefix.size()).trimmed();
    // Any other text, or the prefix with nothing after it, falls back to the connection sentence.
    if (message.isEmpty())
        message = QStringLiteral(
            "Não foi possível excluir a conta agora. Verifique sua conexão e tente novamente.");
    return message;
}

QString sessionExpiredMessage() { return QStringLiteral("Sessão expirada. Entre de novo."); }

QString versionTitle(const QString &version) { return QStringLiteral("Tessaly ") + version; }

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
    // Reached only for a value outside the enumeration, and the title is then empty.
    return {};
}

char32_t themeIcon(AppThemePreset preset) {
    switch (preset) {
    case AppThemePreset::darkBlue:
        return glyph::darkMode;
    case AppThemePreset::darkPurple:
        return glyph::nightlight;
    case AppThemePreset::lightClean:
        return glyph::lightMode;
    case AppThemePreset::lightWarm:
        return glyph::sunny;
    }
    // A value outside the enumeration gets the dark-mode icon.
    return glyph::darkMode;
}

QString themeSubtitle(AppThemePreset preset) {
    // Dark presets get the gym-and-night subtitle, and light ones get the
    // bright-light-and-printing one.
    return isDarkPreset(preset) ? QStringLiteral("Ideal para ginásio e jogo à noite")
                                : QStringLiteral("Melhor sob luz forte e para imprimir");
}

QList<SettingsSectionModel> settingsSections() {
    using A = SettingsAction;
    // Rows follow kAllAppThemePresets' order, and each row's preset field tells the page which
    // preset a pickTheme row applies.
    SettingsSectionModel appearance{glyph::palette, QStringLiteral("Aparência"), {}};
    for (AppThemePreset preset : kAllAppThemePresets)
        appearance.rows.append({A::pickTheme, themeIcon(preset), themeTitle(preset),
                                themeSubtitle(preset), false, preset});
    // Sections are listed in page order. Only the delete row is marked danger (the trailing true),
    // and the account e-mail row has an empty title and subtitle.
    return {
        appearance,
        {glyph::basketball,
         QStringLiteral("Scout ao vivo"),
         {{A::toggleHaptics, glyph::mobileVibrate, QStringLiteral("Vibrar ao marcar"),
           QStringLiteral("Confirmação no toque, sem olhar a tela")}}},
        {glyph::translate,
         QStringLiteral("Idioma"),
         {{A::language, glyph::language, QStringLiteral("Português (Brasil)"),
           QStringLiteral("Outros idiomas em breve")}}},
        {glyph::person,
         QStringLiteral("Conta"),
         {{A::accountEmail, glyph::mail, QString(), QString()},
          {A::changePassword, glyph::password, QStringLiteral("Trocar senha"),
           QStringLiteral("Você sai das outras sessões ao salvar")},
          {A::disconnect, glyph::logout, QStringLiteral("Desconectar"),
           QStringLiteral("Volta para a tela de login")},
          {A::deleteAccount, glyph::deleteForever, QStringLiteral("Excluir conta"),
           QStringLiteral("Apaga times, jogos e estatísticas da conta"), true}}},
        {glyph::info,
         QStringLiteral("Sobre"),
         {{A::version, glyph::basketball, versionTitle(QStringLiteral("0.3.1")),
           QStringLiteral("Windows, Android e Web")},
          {A::privacy, glyph::shield, QStringLiteral("Política de privacidade"),
           QStringLiteral("Como seus dados são usados")},
          {A::terms, glyph::description, QStringLiteral("Termos de uso"),
           QStringLiteral("As regras para usar o serviço")}}},
    };
}

// Plain text in which each numbered heading is its own line, with blank lines between sections.
QString privacyPolicyText() {
    return QStringLiteral(
        "1. Informações coletadas\n"
        "O Tessaly coleta as informações que você fornece: nome de usuário, endereço de e-mail, "
        "dados de times e atletas, estatísticas de jogos e configurações do aplicativo.\n"
        "\n"
        "2. Uso das informações\n"
        "As informações são usadas para fornecer, manter e melhorar o serviço, personalizar a sua "
        "experiência no aplicativo e gerar relatórios e análises estatísticas de desempenho "
        "esportivo.\n"
        "\n"
        "3. Armazenamento de dados\n"
        "Os dados ficam guardados no seu aparelho e são sincronizados com o servidor, para cópia "
        "de segurança e acesso a partir de vários aparelhos, com medidas de segurança adequadas.\n"
        "\n"
        "4. Compartilhamento de dados\n"
        "Não vendemos, alugamos nem compartilhamos seus dados pessoais para fins de marketing. "
        "Eles só são compartilhados para cumprir obrigações legais ou proteger os direitos do "
        "serviço.\n"
        "\n"
        "5. Seus direitos\n"
        "Você pode acessar, corrigir ou excluir seus dados pessoais a qualquer momento, pelas "
        "configurações do aplicativo ou falando com o suporte.\n"
        "\n"
        "6. Cookies e tecnologias similares\n"
        "O Tessaly pode usar armazenamento local para melhorar a experiência e guardar as suas "
        "preferências entre um uso e outro.\n"
        "\n"
        "7. Alterações nesta política\n"
        "Esta política pode ser atualizada. Mudanças significativas serão avisadas no "
        "aplicativo.\n"
        "\n"
        "8. Contato\n"
        "Dúvidas sobre esta política: suporte@tessaly.app.");
}

// Same layout as the privacy text, with list items marked by the • character.
QString termsOfUseText() {
    return QStringLiteral(
        "1. Aceitação dos termos\n"
        "Ao usar o Tessaly você aceita estes termos. Se não concordar com eles, não use o "
        "aplicativo.\n"
        "\n"
        "2. Descrição do serviço\n"
        "O Tessaly é uma ferramenta de scout e análise estatística de basquete para registrar e "
        "analisar o desempenho de atletas e times e gerar relatórios.\n"
        "\n"
        "3. Conta do usuário\n"
        "• Você mantém em sigilo as suas credenciais de acesso.\n"
        "• Você responde por toda a atividade realizada na sua conta.\n"
        "• Você fornece informações verdadeiras ao se cadastrar.\n"
        "\n"
        "4. Uso aceitável\n"
        "O aplicativo deve ser usado apenas para fins legítimos. É proibido:\n"
        "• usá-lo para fins ilegais;\n"
        "• tentar acessar a conta de outros usuários;\n"
        "• interferir no funcionamento do servidor ou do aplicativo;\n"
        "• copiar, modificar ou distribuir o software sem autorização.\n"
        "\n"
        "5. Propriedade intelectual\n"
        "Todo o conteúdo (software, design, textos e gráficos) pertence exclusivamente aos seus "
        "criadores e é protegido pelas leis de direitos autorais.\n"
        "\n"
        "6. Limitação de responsabilidade\n"
        "O serviço é fornecido como está, sem garantia de disponibilidade ininterrupta ou de "
        "ausência de erros, e sem responsabilidade por dados perdidos em falhas técnicas.\n"
        "\n"
        "7. Rescisão\n"
        "O acesso pode ser suspenso ou encerrado a qualquer momento por descumprimento destes "
        "termos ou outro motivo justificado.\n"
        "\n"
        "8. Lei aplicável\n"
        "Estes termos são regidos pelas leis da República Federativa do Brasil.\n"
        "\n"
        "9. Contato\n"
        "Dúvidas sobre estes termos: suporte@tessaly.app.");
}

} // namespace tessaly::settings
