/*
 * Checks the fixed training catalogue and the plain functions around it: lookups by id and kind,
 * protocol texts, ids and labels made from custom shot names, number and date formatting, the text
 * keys for values and totals, derived metrics and the summary of a series of results. No store or
 * network is involved; each function is called with literal inputs and compared with literal
 * outputs, and point builds the dated results the summary test feeds in.
 */
#include "presentation/training/logic/training_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaly {
namespace {

TEST(TrainingCatalogue, ListsAndLookups) {
    // The catalogue holds 20 entries, 15 of kind "fisico" and 5 of kind "quadra".
    ASSERT_EQ(trainingCatalogue().size(), 20);
    const auto fisico = trainingExercisesOf(QStringLiteral("fisico"));
    const auto quadra = trainingExercisesOf(QStringLiteral("quadra"));
    ASSERT_EQ(fisico.size(), 15);
    ASSERT_EQ(quadra.size(), 5);
    EXPECT_EQ(fisico.first().id, QStringLiteral("fis_peso"));
    EXPECT_EQ(quadra.first().id, QStringLiteral("qdr_5_cantos_3pt"));
    // Kinds are matched case-sensitively, so "Quadra" finds nothing.
    EXPECT_TRUE(trainingExercisesOf(QStringLiteral("Quadra")).isEmpty());
    for (const auto &e : trainingCatalogue()) {
        // Every entry's id fits the exercise id pattern and carries how-to text.
        EXPECT_TRUE(matchesTrainingExerciseIdPattern(e.id)) << e.id.toStdString();
        EXPECT_TRUE(e.hasComoFazer()) << e.id.toStdString();
    }
    EXPECT_EQ(trainingExercise(QStringLiteral("fis_peso"))->label, QStringLiteral("Peso"));
    const auto bandeja = trainingExercise(QStringLiteral("qdr_cst_bandeja"));
    ASSERT_TRUE(bandeja);
    EXPECT_EQ(bandeja->label, QStringLiteral("Bandeja"));
    EXPECT_EQ(bandeja->kind, QStringLiteral("quadra"));
    EXPECT_TRUE(bandeja->isHits());
    // An unknown id finds nothing, and its label falls back to the id itself; cut labels fall back
    // the same way.
    EXPECT_FALSE(trainingExercise(QStringLiteral("fis_salto_triplo")));
    EXPECT_EQ(trainingExerciseLabel(QStringLiteral("fis_salto_triplo")),
              QStringLiteral("fis_salto_triplo"));
    EXPECT_EQ(trainingExercise(QStringLiteral("qdr_lance_livre_sequencia"))->mode,
              TrainingMeasureMode::unico);
    EXPECT_EQ(trainingCutLabel(QStringLiteral("frente")), QStringLiteral("Centro"));
    EXPECT_EQ(trainingCutLabel(QStringLiteral("xyz")), QStringLiteral("xyz"));
}

// A timed exercise reads as seconds, 360 s for a six-minute run, a best-of exercise reads "melhor
// de 3", and a plain measure has an empty protocol.
TEST(TrainingCatalogue, ProtocolTexts) {
    const struct {
        const char *id;
        QString protocol;
    } cases[] = {
        {"qdr_speed_spot_60s", QStringLiteral("60 s")},
        {"fis_sentar_alcancar", QStringLiteral("melhor de 3")},
        {"fis_corrida_6min", QStringLiteral("360 s")},
        {"fis_peso", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trainingExercise(QString::fromLatin1(c.id))->protocol(), c.protocol) << c.id;
}

// A name becomes an id by lower-casing, dropping accents and any character that is not a letter or
// digit, joining the words with single underscores and prefixing "qdr_cst_"; the part after the
// prefix is cut to 56 characters, and a name with nothing left gives no id. Fifty-five b's, a
// space and c become 55 b's, an underscore and c, cut at 56 to a trailing underscore, which is
// dropped.
TEST(TrainingCatalogue, CustomShotIdsAndLabels) {
    const QString seventy(70, u'a');
    const struct {
        QString name;
        std::optional<QString> id;
    } ids[] = {
        {QStringLiteral("Arremesso de média distância!"),
         QStringLiteral("qdr_cst_arremesso_de_media_distancia")},
        {QStringLiteral("Ação 2 — rápida"), QStringLiteral("qdr_cst_acao_2_rapida")},
        {QStringLiteral("  ** *  "), std::nullopt},
        {QString(), std::nullopt},
        {seventy, QStringLiteral("qdr_cst_") + QString(56, u'a')},
        {QString(55, u'b') + QStringLiteral(" c"), QStringLiteral("qdr_cst_") + QString(55, u'b')},
        {QStringLiteral("😀 Gancho"), QStringLiteral("qdr_cst_gancho")},
    };
    for (const auto &c : ids)
        EXPECT_EQ(trainingCustomExerciseId(c.name), c.id) << c.name.toStdString();
    // The bare prefix reads as the generic coach's shot; otherwise underscores become spaces and
    // the first letter is capitalised, but the dropped accents are not restored.
    EXPECT_EQ(trainingCustomExerciseLabel(QStringLiteral("qdr_cst_")),
              QStringLiteral("Arremesso do técnico"));
    EXPECT_EQ(trainingCustomExerciseLabel(QStringLiteral("qdr_cst_arremesso_de_media_distancia")),
              QStringLiteral("Arremesso de media distancia"));
}

TEST(TrainingCatalogue, NumberValueKeyAndDateFormats) {
    const auto peso = trainingExercise(QStringLiteral("fis_peso"));
    // A ratio with two decimals and no unit text, to show a value printed bare.
    const auto ratio = TrainingExercise{.unit = TrainingUnit::razao, .decimals = 2};
    const struct {
        std::optional<TrainingExercise> exercise;
        double value;
        QString text;
    } values[] = {
        {std::nullopt, 12, QStringLiteral("12")},
        {std::nullopt, 12.5, QStringLiteral("12,50")},
        {peso, 80, QStringLiteral("80,0 kg")},
        {peso, 72.46, QStringLiteral("72,5 kg")},
        {trainingExercise(QStringLiteral("fis_velocidade_20m")), 3.414, QStringLiteral("3,41 s")},
        {trainingExercise(QStringLiteral("qdr_lance_livre_30")), 8, QStringLiteral("8 rep")},
        {ratio, 1.0456, QStringLiteral("1,05")},
    };
    // Decimals use a comma. With no exercise, whole numbers print bare and others get two
    // decimals; an exercise sets its own decimals and unit, so 72.46 at one decimal is "72,5 kg".
    for (const auto &c : values) EXPECT_EQ(formatTrainingValue(c.exercise, c.value), c.text);
    EXPECT_EQ(formatTrainingNumber(2, 1.5), QStringLiteral("1,50"));
    // Large numbers get no group separators.
    EXPECT_EQ(formatTrainingNumber(0, 1234567), QStringLiteral("1234567"));

    // Keys join the id, the cut and the number with "|"; an empty cut leaves two bars together,
    // and total keys mark the number with "#", which a shared total leaves empty.
    EXPECT_EQ(trainingValueKey(QStringLiteral("fis_peso"), {}, 42), QStringLiteral("fis_peso||42"));
    EXPECT_EQ(
        trainingPlayerTotalKey(QStringLiteral("qdr_5_cantos_3pt"), QStringLiteral("canto_dir"), 42),
        QStringLiteral("qdr_5_cantos_3pt|canto_dir|#42"));
    EXPECT_EQ(trainingSharedTotalKey(QStringLiteral("qdr_lance_livre_30"), {}),
              QStringLiteral("qdr_lance_livre_30||#"));

    const struct {
        QString text;
        std::optional<QDate> date;
    } dates[] = {
        {QStringLiteral("2024-5-6"), std::nullopt},
        {QStringLiteral("  2024-05-06  "), QDate(2024, 5, 6)},
        {QStringLiteral("2024-05-06T23:59:00Z"), QDate(2024, 5, 6)},
        {QStringLiteral("2024-02-30"), std::nullopt},
        {QStringLiteral("2024/05/06"), std::nullopt},
    };
    // Only zero-padded year-month-day is taken, after trimming; a timestamp yields its date part
    // as written, even at 23:59 UTC, and an impossible day such as 30 February gives no date.
    for (const auto &c : dates)
        EXPECT_EQ(tryTrainingDateFromIso(c.text), c.date) << c.text.toStdString();
    // Years below 1000 are padded to four digits.
    EXPECT_EQ(trainingDateToIso(QDate(987, 3, 4)), QStringLiteral("0987-03-04"));

    QSet<qint64> used;
    for (int i = 0; i < 50; ++i) {
        const qint64 id = newTrainingId(used);
        EXPECT_FALSE(used.contains(id));
        // The bound of 2^53 keeps each id exactly representable as a double.
        EXPECT_LT(id, qint64(1) << 53);
        used.insert(id);
    }
}

TEST(TrainingCatalogue, DerivedMetrics) {
    const auto metric = [](const char *id) {
        for (const auto &m : trainingDerivedMetrics())
            if (m.id == QLatin1String(id)) return m;
        // An unknown metric id throws, so a misspelt case fails loudly instead of reading a
        // default.
        throw std::logic_error(id);
    };
    const QString peso = QStringLiteral("fis_peso"), estatura = QStringLiteral("fis_estatura");
    // der_imc is weight over the square of height in metres, 80 / 2.00² = 20, and a zero or
    // missing height gives none; reach with jump is 250 + 55 = 305; the span index is 210 / 200 =
    // 1.05, and an infinite input gives none.
    const struct {
        const char *metric;
        QHash<QString, double> latest;
        std::optional<double> value;
    } cases[] = {
        {"der_imc", {{peso, 80}, {estatura, 200}}, 20.0},
        {"der_imc", {{peso, 80}, {estatura, 0}}, std::nullopt},
        {"der_imc", {{peso, 80}}, std::nullopt},
        {"der_alcance_max_salto",
         {{QStringLiteral("fis_alcance_pe"), 250},
          {QStringLiteral("fis_salto_vertical_parado"), 55}},
         305.0},
        {"der_indice_envergadura",
         {{QStringLiteral("fis_envergadura"), 210}, {estatura, 200}},
         1.05},
        {"der_indice_envergadura",
         {{QStringLiteral("fis_envergadura"), std::numeric_limits<double>::infinity()},
          {estatura, 200}},
         std::nullopt},
    };
    for (const auto &c : cases) {
        const auto v = metric(c.metric).compute(c.latest);
        // Presence is asserted first, so the value is read only when both sides hold one.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.metric;
        if (v) {
            EXPECT_NEAR(*v, *c.value, 1e-9) << c.metric;
        }
    }
}

// The result is dated in January 2024 on day id, so ids also order the points by date and must lie
// in 1..31.
EvolutionPoint point(qint64 id, double value, std::optional<double> total = std::nullopt) {
    return EvolutionPoint{QDate(2024, 1, int(id)), value, total, id, std::nullopt};
}

TEST(TrainingCatalogue, EvolutionSummaries) {
    EXPECT_FALSE(summarizeTrainingEvolution({}, TrainingDirection::maiorMelhor));

    // With totals the value is read as a share: 3 of 10 is 30 and 6 of 10 is 60, so delta is 30,
    // mean 45 and spread 15.
    const auto hits = *summarizeTrainingEvolution({point(1, 3, 10), point(2, 6, 10)},
                                                  TrainingDirection::maiorMelhor);
    EXPECT_DOUBLE_EQ(hits.delta, 30);
    EXPECT_EQ(hits.improved, true);
    EXPECT_DOUBLE_EQ(hits.mean, 45);
    EXPECT_DOUBLE_EQ(hits.spread, 15);
    EXPECT_EQ(hits.best->id, 2);
    EXPECT_EQ(hits.worst->id, 1);

    // Lower is better here, so 3.5 falling to 3.2 is an improvement.
    const auto faster = *summarizeTrainingEvolution({point(1, 3.5), point(2, 3.2), point(3, 3.2)},
                                                    TrainingDirection::menorMelhor);
    EXPECT_EQ(faster.improved, true);
    EXPECT_EQ(faster.best->id, 2) << "ties keep the earlier point";
    EXPECT_EQ(faster.worst->id, 1);

    // Equal first and last values leave improved empty rather than false, and best and worst both
    // fall on the earliest point.
    const auto tie =
        *summarizeTrainingEvolution({point(1, 5), point(2, 5)}, TrainingDirection::maiorMelhor);
    EXPECT_EQ(tie.best->id, 1);
    EXPECT_EQ(tie.worst->id, 1);
    EXPECT_FALSE(tie.improved.has_value());

    // With the neutral direction and one point there is no best, worst or improvement, and spread
    // is 0.
    const auto one = *summarizeTrainingEvolution({point(4, 70)}, TrainingDirection::neutro);
    EXPECT_EQ(one.first.id, 4);
    EXPECT_EQ(one.last.id, 4);
    EXPECT_FALSE(one.best || one.worst || one.improved);
    EXPECT_DOUBLE_EQ(one.spread, 0);

    const auto worse =
        *summarizeTrainingEvolution({point(1, 60), point(2, 50)}, TrainingDirection::maiorMelhor);
    // A fall under higher-is-better gives false, not an empty value.
    EXPECT_EQ(worse.improved, false);
}

} // namespace
} // namespace tessaly
