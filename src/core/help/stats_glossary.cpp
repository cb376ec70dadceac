/*
 * Gives each report statistic its stored name, its glossary row and a lookup from name back to
 * key. Names and glossary rows are both positional arrays indexed by the enum value, so their
 * order must follow the StatKey enumerators. The name lookup and the glossary are each built once,
 * on first use, and kept for the rest of the program.
 */
#include "core/help/stats_glossary.h"

#include <QHash>
#include <QLocale>

namespace tessaly {
namespace {

// Indexed by int(StatKey): entry i is the stored name of StatKey(i), so a new key needs its name
// at the same position.
constexpr const char16_t *kStatKeyNames[kStatKeyCount] = {
    u"pts",        u"band",       u"fg2",
    u"fg3",        u"ft",         u"ast",
    u"oreb",       u"dreb",       u"tov",
    u"steal",      u"block",      u"fouls",
    u"foulsDrawn", u"intercept",  u"recoveredBall",
    u"badPass",    u"cutAllowed", u"defHelp",
    u"isoAtt",     u"violation",  u"forcedDecision",
    u"badRead",    u"tsPercent",  u"efgPercent",
};

// The free-throw weight of true shooting; the formula text shows it with a decimal comma.
constexpr double kTsFreeThrowFactor = 0.44;

// Rows are positional too: row i describes StatKey(i). Only the two percentage rows get a formula;
// the rest keep nullopt.
std::array<StatDefinition, kStatKeyCount> buildGlossary() {
    const auto row = [](const char *code, const char *name, const char *description) {
        return StatDefinition{QString::fromUtf8(code), QString::fromUtf8(name),
                              QString::fromUtf8(description), std::nullopt};
    };
    std::array<StatDefinition, kStatKeyCount> g = {
        row("PTS", "Pontos", "Total de pontos marcados pelo jogador no quarto."),
        row("BAND", "Bandeja", "Arremesso de bandeja (2 pontos, convertido ou errado)."),
        row("2PTS", "Arremesso de 2 pontos",
            "Arremesso de quadra de 2 pontos (convertido ou errado)."),
        row("3PTS", "Arremesso de 3 pontos",
            "Arremesso de quadra da linha de 3 pontos (convertido ou errado)."),
        row("LL", "Lances livres",
            "Arremessos da linha de lance livre (1 ponto cada, convertido ou errado)."),
        row("AST", "Assistências", "Passes que resultaram em cesta de um companheiro."),
        row("OREB", "Rebotes ofensivos", "Rebotes no ataque que geram nova posse de bola."),
        row("DREB", "Rebotes defensivos", "Rebotes na defesa que encerram a posse do adversário."),
        row("TOV", "Turnovers",
            "Bola perdida lançada como TOV. Passe errado (BP) e violação (VIOL) são lançamentos "
            "separados e não entram aqui."),
        row("STL", "Roubo de bola",
            "Roubo de bola lançado como STL. Interceptação (INT) e bola recuperada (REC) são "
            "lançamentos separados e não entram aqui."),
        row("BLK", "Bloqueio", "Bloqueios ou rebotes que resultaram em bola ruim."),
        row("Faltas C", "Faltas cometidas", "Faltas pessoais que o jogador cometeu."),
        row("Faltas S", "Faltas sofridas",
            "Faltas que o adversário cometeu no jogador (desenhou falta)."),
        row("INT", "Interceptações", "Interceptação de passe do adversário."),
        row("REC", "Bola recuperada", "Bola recuperada (solta ou após disputa)."),
        row("BP", "Passe errado", "Passes que resultaram em perda de bola."),
        row("CUT", "Corte permitido", "Cortes que o adversário conseguiu fazer."),
        row("HELP", "Ajuda defensiva", "Ajuda na defesa de um companheiro."),
        row("ISO", "Ataque isolado", "Tentativas de ataque isolado."),
        row("VIOL", "Violação", "Violações (ex.: passos, bola presa)."),
        row("FD", "Decisão forçada", "Decisões forçadas pelo adversário."),
        row("BR", "Leitura errada", "Leituras erradas de jogada."),
        row("TS%", "True Shooting %",
            "Percentual de arremessos que resultaram em pontos, considerando 2P, 3P e LL."),
        row("eFG%", "Effective FG %",
            "Percentual efetivo de arremessos, dando peso extra para cestas de 3 pontos."),
    };
    // 0.44 formatted with two decimals gives "0.44", then "0,44", so the TS% formula reads "TS% =
    // PTS / (2 × (FGA + 0,44 × FTA))".
    const QString factor = QString::number(kTsFreeThrowFactor, 'f', 2).replace(u'.', u',');
    g[size_t(StatKey::tsPercent)].formula =
        QStringLiteral("TS% = PTS / (2 × (FGA + ") + factor + QStringLiteral(" × FTA))");
    // This 0,5 is written into the text directly and is not derived from any constant.
    g[size_t(StatKey::efgPercent)].formula = QStringLiteral("eFG% = (FGM + 0,5 × 3PM) / FGA");
    return g;
}

} // namespace

// Filled with 0 through kStatKeyCount - 1, which matches the enum only because its enumerators run
// contiguously from zero.
const std::array<StatKey, kStatKeyCount> &allStatKeys() {
    static const auto all = [] {
        std::array<StatKey, kStatKeyCount> a{};
        for (int i = 0; i < kStatKeyCount; ++i) a[size_t(i)] = StatKey(i);
        return a;
    }();
    return all;
}

// k must be one of the enumerators, since its value indexes the name array directly.
QString statKeyName(StatKey k) { return QString::fromUtf16(kStatKeyNames[int(k)]); }

std::optional<StatKey> statKeyFromName(const QString &name) {
    // Built on the first call from every key's name. Matching is exact and case-sensitive: "pts"
    // finds StatKey::pts, but "PTS" finds nothing.
    static const QHash<QString, StatKey> byName = [] {
        QHash<QString, StatKey> h;
        for (StatKey k : allStatKeys()) h.insert(statKeyName(k), k);
        return h;
    }();
    const auto it = byName.constFind(name);
    if (it == byName.constEnd()) return std::nullopt;
    return *it;
}

// For example, StatKey::fg3 gives "StatKey.fg3".
QString statKeyDebugText(StatKey k) { return QStringLiteral("StatKey.") + statKeyName(k); }

const StatDefinition &statsGlossary(StatKey key) {
    // Built on the first call; the returned reference stays valid for the rest of the program.
    static const auto glossary = buildGlossary();
    return glossary[size_t(key)];
}

} // namespace tessaly
