/*
 * Holds the fixed list of training tests and the helpers that read it. The list is built once from
 * the included table, and a lazily built index maps each id to its position for fast lookup. Ids
 * that start with the custom prefix are not stored anywhere: the matching exercise is rebuilt from
 * the id's own text each time it is asked for. The file also builds the record keys, formats
 * numbers with a decimal comma and mints new ids. Derived metrics are computed from the latest
 * values, and a series of dated points is reduced to first, last, best, worst, mean and spread.
 */
#include "presentation/training/logic/training_catalogue.h"

#include "core/theme/app_icons.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <cmath>
#include <mutex>

namespace tessaly {
namespace {

// Fills the aggregate in field order, so the argument order must follow the declaration order of
// TrainingExercise.
TrainingExercise ex(QString id, QString label, QString description, QStringList howTo, QString kind,
                    TrainingUnit unit, int decimals, TrainingDirection direction,
                    TrainingMeasureMode mode, std::optional<int> seconds, QStringList cuts,
                    int bestOf) {
    return TrainingExercise{std::move(id),    std::move(label), std::move(description),
                            std::move(howTo), std::move(kind),  unit,
                            decimals,         direction,        mode,
                            seconds,          std::move(cuts),  bestOf};
}

// Built on the first call from the catalogue. When an id appears twice, the first position wins,
// because later duplicates are skipped.
const QHash<QString, int> &exercisesById() {
    static const QHash<QString, int> byId = [] {
        QHash<QString, int> out;
        const auto &list = trainingCatalogue();
        for (int i = 0; i < list.size(); ++i)
            if (!out.contains(list[i].id)) out.insert(list[i].id, i);
        return out;
    }();
    return byId;
}

// Only lowercase accented letters are listed, because the one caller lowercases the text first.
// Uppercase or unlisted characters pass through unchanged.
QChar foldAccent(QChar c) {
    static const QHash<QChar, QChar> table = [] {
        QHash<QChar, QChar> t;
        const auto add = [&t](const QString &from, QChar to) {
            for (QChar f : from) t.insert(f, to);
        };
        add(QStringLiteral("áàãâä"), u'a');
        add(QStringLiteral("éêèë"), u'e');
        add(QStringLiteral("íîìï"), u'i');
        add(QStringLiteral("óôõòö"), u'o');
        add(QStringLiteral("úûùü"), u'u');
        add(QStringLiteral("ç"), u'c');
        add(QStringLiteral("ñ"), u'n');
        return t;
    }();
    return table.value(c, c);
}

} // namespace

// An empty suffix (razao) makes formatTrainingValue print the bare number. The trailing return
// covers values outside the enum.
QString trainingUnitSuffix(TrainingUnit unit) {
    switch (unit) {
    case TrainingUnit::cm:
        return QStringLiteral("cm");
    case TrainingUnit::segundos:
        return QStringLiteral("s");
    case TrainingUnit::kg:
        return QStringLiteral("kg");
    case TrainingUnit::metros:
        return QStringLiteral("m");
    case TrainingUnit::repeticoes:
        return QStringLiteral("rep");
    case TrainingUnit::imc:
        return QStringLiteral("kg/m²");
    case TrainingUnit::razao:
        return {};
    }
    return {};
}

// With seconds = 60 and bestOf = 2 this gives "60 s · melhor de 2". A bestOf of 1 adds nothing,
// and with no seconds either the result is empty.
QString TrainingExercise::protocol() const {
    QStringList parts;
    if (seconds) parts << QString::number(*seconds) + QStringLiteral(" s");
    if (bestOf > 1) parts << QStringLiteral("melhor de ") + QString::number(bestOf);
    return parts.join(QStringLiteral(" · "));
}

// The included table's order is both the display order and the positions stored by exercisesById.
const QList<TrainingExercise> &trainingCatalogue() {
    static const QList<TrainingExercise> list = {
#include "presentation/training/logic/catalogue_table.inc"
    };
    return list;
}

// Looks in the catalogue first and only then treats a prefixed id as custom. Any other unknown id
// yields none.
std::optional<TrainingExercise> trainingExercise(const QString &id) {
    const auto &byId = exercisesById();
    const auto it = byId.constFind(id);
    if (it != byId.constEnd()) return trainingCatalogue()[*it];
    if (isTrainingCustomExercise(id)) return trainingCustomExercise(id);
    return std::nullopt;
}

QList<TrainingExercise> trainingExercisesOf(const QString &kind) {
    QList<TrainingExercise> out;
    for (const auto &e : trainingCatalogue())
        if (e.kind == kind) out.append(e);
    return out;
}

// Falls back to the raw id when the exercise is unknown.
QString trainingExerciseLabel(const QString &id) {
    const auto e = trainingExercise(id);
    return e ? e->label : id;
}

bool isTrainingCustomExercise(const QString &id) {
    return id.startsWith(QLatin1String("qdr_cst_"));
}

// Trims and lowercases the name, keeps ASCII letters and digits after accent folding, and turns
// each run of other characters into one underscore. Leading ones are dropped and trailing ones are
// chopped. Example: "Bandeja ção 2!" becomes "bandeja_cao_2", which gives "qdr_cst_bandeja_cao_2".
// A name with nothing to keep gives none.
std::optional<QString> trainingCustomExerciseId(const QString &name) {
    const QString lower = name.trimmed().toLower();
    QString slug;
    bool lastWasSeparator = false;
    for (const char32_t cp : lower.toUcs4()) {
        // Code points above 0xFFFF are never kept, so they act as separators.
        QChar folded = cp <= 0xFFFF ? foldAccent(QChar(char16_t(cp))) : QChar();
        const bool keep = cp <= 0xFFFF && ((folded >= u'a' && folded <= u'z') ||
                                           (folded >= u'0' && folded <= u'9'));
        if (keep) {
            slug.append(folded);
            lastWasSeparator = false;
        } else if (!slug.isEmpty() && !lastWasSeparator) {
            slug.append(u'_');
            lastWasSeparator = true;
        }
    }
    const auto chopUnderscores = [](QString &s) {
        while (s.endsWith(u'_')) s.chop(1);
    };
    chopUnderscores(slug);
    if (slug.isEmpty()) return std::nullopt;
    // Caps the slug at 56 characters, then drops any underscore the cut left at the end.
    if (slug.size() > 56) {
        slug.truncate(56);
        chopUnderscores(slug);
        if (slug.isEmpty()) return std::nullopt;
    }
    return QStringLiteral("qdr_cst_") + slug;
}

// Drops the 8-character prefix, turns underscores into spaces and capitalises the first letter.
// For example, "qdr_cst_bandeja_cao" becomes "Bandeja cao". An id with nothing after the prefix
// gets the fixed default label.
QString trainingCustomExerciseLabel(const QString &id) {
    QString rest = id.mid(8);
    rest.replace(u'_', u' ');
    rest = rest.trimmed();
    if (rest.isEmpty()) return QStringLiteral("Arremesso do técnico");
    return rest.left(1).toUpper() + rest.mid(1);
}

// Every custom exercise is a court test counted as hits over attempts, with no time limit, no cuts
// and best of 1.
TrainingExercise trainingCustomExercise(const QString &id) {
    return ex(id, trainingCustomExerciseLabel(id), QStringLiteral("Arremesso criado por você."),
              {QStringLiteral("Informe quantos arremessos foram TENTADOS e quantos foram "
                              "CONVERTIDOS."),
               QStringLiteral("Base de cálculo: aproveitamento = convertidos ÷ tentados — a "
                              "mesma dos outros exercícios de quadra."),
               QStringLiteral("Mantenha a execução igual em toda avaliação: marca só compara com "
                              "marca medida do mesmo jeito.")},
              kTrainingKindQuadra, TrainingUnit::repeticoes, 0, TrainingDirection::maiorMelhor,
              TrainingMeasureMode::acertos, std::nullopt, {}, 1);
}

// Cut keys that are not in the table come back unchanged.
QString trainingCutLabel(const QString &cut) {
    static const QHash<QString, QString> labels = {
        {QStringLiteral("direita"), QStringLiteral("Direita")},
        {QStringLiteral("esquerda"), QStringLiteral("Esquerda")},
        {QStringLiteral("canto_dir"), QStringLiteral("Corner direito")},
        {QStringLiteral("meia_dir"), QStringLiteral("Lateral direita")},
        {QStringLiteral("frente"), QStringLiteral("Centro")},
        {QStringLiteral("meia_esq"), QStringLiteral("Lateral esquerda")},
        {QStringLiteral("canto_esq"), QStringLiteral("Corner esquerdo")},
        {QStringLiteral("banco23"), QStringLiteral("Banco 23 cm")},
        {QStringLiteral("banco26"), QStringLiteral("Banco 26 cm")},
    };
    return labels.value(cut, cut);
}

// For ("x", "", 7) this gives "x||7". The total keys below give "x||#7" and "x||#", so the '#'
// keeps totals apart from per-player values.
QString trainingValueKey(const QString &exerciseId, const QString &cut, qint64 playerId) {
    return exerciseId + u'|' + cut + u'|' + QString::number(playerId);
}

QString trainingPlayerTotalKey(const QString &exerciseId, const QString &cut, qint64 playerId) {
    return exerciseId + u'|' + cut + QStringLiteral("|#") + QString::number(playerId);
}

QString trainingSharedTotalKey(const QString &exerciseId, const QString &cut) {
    return exerciseId + u'|' + cut + QStringLiteral("|#");
}

// Rounds to a fixed number of decimals, then swaps the dot for a comma, so (1, 3.14159) gives
// "3,1".
QString formatTrainingNumber(int decimals, double x) {
    QString text = QString::number(x, 'f', decimals);
    text.replace(u'.', u',');
    return text;
}

QString formatTrainingValue(const std::optional<TrainingExercise> &exercise, double x) {
    const int decimals = exercise ? exercise->decimals : (x != std::round(x) ? 2 : 0);
    const QString text = formatTrainingNumber(decimals, x);
    const QString suffix = exercise ? trainingUnitSuffix(exercise->unit) : QString();
    return suffix.isEmpty() ? text : text + u' ' + suffix;
}

// The lock serialises use of the shared generator, which is seeded once from the system source. A
// taken candidate is bumped by 1 until it is not in `used`.
qint64 newTrainingId(const QSet<qint64> &used) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    static QRandomGenerator random(QRandomGenerator::system()->generate());
    qint64 candidate = QDateTime::currentMSecsSinceEpoch() * 1000 + qint64(random.bounded(1000));
    while (used.contains(candidate)) ++candidate;
    return candidate;
}

// Any kind other than quadra gets the fitness symbol.
char32_t trainingKindIcon(const QString &kind) {
    return kind == kTrainingKindQuadra ? glyph::basketball : glyph::fitnessCenter;
}

// Every listed input must be present before the formula runs. Null or non-finite results such as
// inf are discarded.
std::optional<double> TrainingDerivedMetric::compute(const QHash<QString, double> &latest) const {
    for (const QString &input : inputs)
        if (!latest.contains(input)) return std::nullopt;
    const std::optional<double> result = formula(latest);
    if (!result || !std::isfinite(*result)) return std::nullopt;
    return result;
}

const QList<TrainingDerivedMetric> &trainingDerivedMetrics() {
    static const QList<TrainingDerivedMetric> list = {
        {QStringLiteral("der_imc"),
         QStringLiteral("IMC"),
         TrainingUnit::imc,
         1,
         TrainingDirection::neutro,
         {QStringLiteral("fis_peso"), QStringLiteral("fis_estatura")},
         [](const QHash<QString, double> &v) -> std::optional<double> {
             // Stature is divided by 100. Stature 180 and weight 81 give 81 / (1.8 × 1.8) = 25.
             const double h = v.value(QStringLiteral("fis_estatura")) / 100;
             // The negated test also rejects zero, negative and NaN heights.
             if (!(h > 0)) return std::nullopt;
             return v.value(QStringLiteral("fis_peso")) / (h * h);
         }},
        {QStringLiteral("der_alcance_max_salto"),
         QStringLiteral("Alcance máximo no salto"),
         TrainingUnit::cm,
         0,
         TrainingDirection::maiorMelhor,
         {QStringLiteral("fis_alcance_pe"), QStringLiteral("fis_salto_vertical_parado")},
         [](const QHash<QString, double> &v) -> std::optional<double> {
             return v.value(QStringLiteral("fis_alcance_pe")) +
                    v.value(QStringLiteral("fis_salto_vertical_parado"));
         }},
        {QStringLiteral("der_indice_envergadura"),
         QStringLiteral("Índice de envergadura"),
         TrainingUnit::razao,
         2,
         TrainingDirection::maiorMelhor,
         {QStringLiteral("fis_envergadura"), QStringLiteral("fis_estatura")},
         [](const QHash<QString, double> &v) -> std::optional<double> {
             // For example, wingspan 190 over stature 180 gives about 1.06, shown with 2 decimals.
             const double h = v.value(QStringLiteral("fis_estatura"));
             if (!(h > 0)) return std::nullopt;
             return v.value(QStringLiteral("fis_envergadura")) / h;
         }},
    };
    return list;
}

// Total 10 with value 7 gives 70. A zero or negative total, or no total, returns the raw value.
double EvolutionPoint::compared() const {
    // A total that is not a number still takes the percentage branch, as stored data may carry one.
    if (total && (*total > 0 || std::isnan(*total))) return value / *total * 100;
    return value;
}

std::optional<TrainingEvolutionSummary>
summarizeTrainingEvolution(const QList<EvolutionPoint> &points, TrainingDirection direction) {
    // Empty input yields none rather than a summary of zeros.
    if (points.isEmpty()) return std::nullopt;
    TrainingEvolutionSummary s;
    s.first = points.first();
    s.last = points.last();
    // Delta uses list order, so the first and last points are whatever the caller put at the ends.
    s.delta = s.last.compared() - s.first.compared();
    if (direction != TrainingDirection::neutro) {
        const bool higher = direction == TrainingDirection::maiorMelhor;
        // Both start at the first point, and only strict comparisons replace them, so ties keep
        // the earliest point. A neutral direction leaves best and worst empty.
        EvolutionPoint best = points.first(), worst = points.first();
        for (const EvolutionPoint &p : points) {
            const double v = p.compared();
            if (higher ? v > best.compared() : v < best.compared()) best = p;
            if (higher ? v < worst.compared() : v > worst.compared()) worst = p;
        }
        s.best = best;
        s.worst = worst;
    }
    double sum = 0;
    for (const EvolutionPoint &p : points) sum += p.compared();
    // Mean and population deviation (dividing by n): 60, 70 and 80 give mean 70 and spread
    // √(200/3) ≈ 8.16.
    s.mean = sum / points.size();
    double squares = 0;
    for (const EvolutionPoint &p : points) squares += std::pow(p.compared() - s.mean, 2);
    s.spread = std::sqrt(squares / points.size());
    // Improved stays empty for a neutral direction or an unchanged first-to-last value.
    if (direction != TrainingDirection::neutro && s.delta != 0)
        s.improved = direction == TrainingDirection::maiorMelhor ? s.delta > 0 : s.delta < 0;
    return s;
}

} // namespace tessaly
