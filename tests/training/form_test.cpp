/*
 * Checks the entry form's pure logic against worked inputs. It covers decimal parsing with comma
 * or dot, the range message for each exercise, and clamping a count to its attempts total. It also
 * checks per-roster counts, the draft JSON written and tolerantly restored, and splitting a save
 * into one session per kind together with the messages shown to the coach. Each test builds its
 * own TrainingFormState field by field, so only the fields a test sets differ from the defaults.
 */
#include "core/training/training_store.h"
#include "presentation/training/logic/training_form.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

namespace tf = trainingform;

// Builds a player of team 1 unless told otherwise, leaving the last Player field empty.
Player player(qint64 id, std::optional<qint64> jersey, const char *name, qint64 team = 1) {
    return Player{id, team, QString::fromUtf8(name), jersey, std::nullopt};
}

// A comma or a dot is the decimal separator and surrounding spaces are trimmed. A second
// separator, letters, an empty string, the forty-digit run and 1e999, which overflows a double,
// all give no number.
TEST(TrainingForm, ParsingAndRanges) {
    const struct {
        QString text;
        std::optional<double> value;
    } numbers[] = {
        {QStringLiteral("1,5"), 1.5},
        {QStringLiteral("1.5"), 1.5},
        {QStringLiteral(" 7 "), 7},
        {QStringLiteral("1,5,0"), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("-3"), -3},
        {QString(40, u'9'), std::nullopt},
        {QStringLiteral("1e999"), std::nullopt},
    };
    for (const auto &c : numbers)
        EXPECT_EQ(tf::parseNumber(c.text), c.value) << c.text.toStdString();

    // The upper bound is inclusive: 250 passes for fis_peso while 250,1 does not. Bounds in the
    // message keep the comma decimal, as in 0,5. Text that does not parse, an unknown exercise and
    // qdr_lance_livre_30 even at 9999 give no range error.
    const struct {
        const char *exercise;
        QString text;
        std::optional<QString> error;
    } ranges[] = {
        {"fis_peso", QStringLiteral("250"), std::nullopt},
        {"fis_peso", QStringLiteral("250,1"),
         QStringLiteral("Valor fora da faixa esperada (20 a 250 kg)")},
        {"fis_abdominal_1min", QStringLiteral("501"),
         QStringLiteral("Valor fora da faixa esperada (0 a 500)")},
        {"fis_velocidade_20m", QStringLiteral("0,4"),
         QStringLiteral("Valor fora da faixa esperada (0,5 a 600 s)")},
        {"qdr_lance_livre_30", QStringLiteral("9999"), std::nullopt},
        {"fis_peso", QStringLiteral("x"), std::nullopt},
        {"fis_inexistente", QStringLiteral("1"), std::nullopt},
    };
    for (const auto &c : ranges)
        EXPECT_EQ(tf::rangeError(QString::fromLatin1(c.exercise), c.text), c.error) << c.exercise;
}

TEST(TrainingForm, EditingCountsAndTotals) {
    TrainingFormState f;
    f.teamId = 1;
    const QSet<qint64> roster{10, 11, 12};
    const QString shot = QStringLiteral("qdr_lance_livre_30");
    const QString key = trainingValueKey(shot, {}, 10);
    // Stepping down from an empty value stops at zero rather than going negative.
    EXPECT_EQ(tf::step(f, key, -1, std::nullopt), QStringLiteral("0"));
    f.totals.insert(tf::slotKey(shot, {}), QStringLiteral("10"));
    EXPECT_EQ(tf::totalFor(f, shot, {}, 10), 10);
    f.totals.insert(trainingPlayerTotalKey(shot, {}, 10), QStringLiteral("0"));
    // A player's own total is used only when it is above zero; otherwise the shared total for the
    // slot applies.
    EXPECT_EQ(tf::totalFor(f, shot, {}, 10), 10)
        << "an own total of 0 falls back to the shared one";
    f.totals.insert(trainingPlayerTotalKey(shot, {}, 10), QStringLiteral("8"));
    EXPECT_EQ(tf::totalFor(f, shot, {}, 10), 8);
    // Typing 12 where the player's total is 8 is clamped to 8, and the three steps up below leave
    // it at 8.
    EXPECT_EQ(tf::onValueChanged(f, key, QStringLiteral("12"), 8.0), QStringLiteral("8"));
    for (int i = 0; i < 3; ++i) tf::step(f, key, 1, 8.0);
    EXPECT_EQ(*f.values.find(key), QStringLiteral("8"));
    // Nine digits are cut to seven before parsing, so 1234567 is kept and only later shows as out
    // of range.
    EXPECT_EQ(tf::onValueChanged(f, trainingValueKey(QStringLiteral("fis_peso"), {}, 11),
                                 QStringLiteral("123456789"), std::nullopt),
              QStringLiteral("1234567"))
        << "the field's length is enforced before anything is parsed";
    tf::onValueChanged(f, trainingValueKey(QStringLiteral("fis_peso"), {}, 12),
                       QStringLiteral("80"), std::nullopt);
    tf::onValueChanged(f, trainingValueKey(QStringLiteral("fis_peso"), {}, 99),
                       QStringLiteral("80"), std::nullopt);
    // Player 99 is off the roster and ignored. That leaves one lance livre entry (player 10) and
    // two fis_peso entries (players 11 and 12), listed with the court exercise first.
    const auto counts = tf::countsByExercise(f, roster);
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[0], qMakePair(shot, 1));
    EXPECT_EQ(counts[1], qMakePair(QStringLiteral("fis_peso"), 2));
    EXPECT_EQ(tf::entryCount(f, roster), 3) << "athletes of another team are not counted";
    // Only player 11's 1234567 falls outside the 20 to 250 kg range, so one invalid entry is
    // reported under the exercise name Peso.
    EXPECT_EQ(tf::invalidSummary(f, roster), qMakePair(1, QStringLiteral("Peso")));
}

TEST(TrainingForm, DraftRoundTripAndTolerantRestore) {
    TrainingFormState empty;
    // An untouched form writes kind quadra, today's date, an empty cut and empty values and
    // totals, with no teamId, exerciseId or note keys.
    const Json untouched = tf::draftJson(empty);
    EXPECT_EQ(untouched.dump(), Json({{"kind", "quadra"},
                                      {"date", toStd(trainingDateToIso(QDate::currentDate()))},
                                      {"cut", ""},
                                      {"values", Json::object()},
                                      {"totals", Json::object()}})
                                    .dump());

    const QList<Team> teams{Team{1, QStringLiteral("Leões"), std::nullopt}};
    TrainingFormState f;
    // Restoring keeps what still fits and drops the rest rather than failing. Of meusExercicios
    // only qdr_cst_gancho survives the number 3 and bandeja. Of the values, the empty string and
    // the number 4 are dropped, leaving fis_peso||1.
    tf::restoreDraft(f,
                     Json{{"teamId", 9},
                          {"kind", "fisico"},
                          {"date", "2024-05-06"},
                          {"exerciseId", "qdr_5_cantos_3pt"},
                          {"cut", "frente"},
                          {"meusExercicios", Json::array({3, "qdr_cst_gancho", "bandeja"})},
                          {"values", Json{{"fis_peso||1", "80"}, {"x||1", ""}, {"y||1", 4}}},
                          {"note", "  chuva "}},
                     teams);
    EXPECT_FALSE(f.teamId) << "a deleted team is dropped";
    EXPECT_EQ(f.kind, QStringLiteral("fisico"));
    EXPECT_EQ(f.date, QDate(2024, 5, 6));
    EXPECT_FALSE(f.exerciseId) << "a court exercise does not fit the physical kind";
    EXPECT_EQ(f.customExercises.values(), QStringList{QStringLiteral("qdr_cst_gancho")});
    EXPECT_EQ(f.values.keys(), QStringList{QStringLiteral("fis_peso||1")});

    TrainingFormState g;
    // With no kind given the default court kind accepts the court exercise, and team 1 exists so
    // it is kept.
    tf::restoreDraft(g, Json{{"teamId", 1}, {"exerciseId", "qdr_5_cantos_3pt"}, {"cut", "banco23"}},
                     teams);
    EXPECT_EQ(g.teamId, 1);
    EXPECT_EQ(g.exerciseId, QStringLiteral("qdr_5_cantos_3pt"));
    EXPECT_EQ(g.cut, QString()) << "a cut the exercise lacks is not restored";

    f.note = QStringLiteral(" chuva ");
    // Passing true clears the values and omits the note. The plain draft writes the note trimmed,
    // so " chuva " becomes chuva.
    const Json cleared = tf::draftJson(f, true);
    EXPECT_TRUE(cleared["values"].empty());
    EXPECT_FALSE(cleared.contains("note"));
    EXPECT_EQ(tf::draftJson(f)["note"], "chuva");
}

TEST(TrainingForm, SaveBatchesAndMessages) {
    // The roster keeps team 1 only and sorts by jersey, then name: 13 (4, Aldo), 11 (4, bia), 10
    // (7), and 12 last with no jersey.
    const QList<Player> roster =
        tf::rosterOf({player(12, std::nullopt, "zeca"), player(10, 7, "ana maria"),
                      player(11, 4, "bia"), player(13, 4, "Aldo"), player(20, 1, "outro", 2)},
                     1);
    QList<qint64> order;
    for (const auto &p : roster) order << p.id;
    EXPECT_EQ(order, (QList<qint64>{13, 11, 10, 12}));

    TrainingFormState f;
    f.teamId = 1;
    EXPECT_EQ(std::get<TrainingMessage>(tf::buildSave(f, roster)).text,
              QStringLiteral("Lance ao menos uma medida antes de salvar."));
    const QString shot = QStringLiteral("qdr_lance_livre_30");
    f.values.insert(trainingValueKey(QStringLiteral("fis_peso"), {}, 10), QStringLiteral("80,5"));
    f.values.insert(trainingValueKey(shot, {}, 10), QStringLiteral("7"));
    f.values.insert(trainingValueKey(QStringLiteral("fis_peso"), {}, 20), QStringLiteral("70"));
    // A count exercise with values but no attempts total is refused with a request for that total.
    EXPECT_EQ(std::get<TrainingMessage>(tf::buildSave(f, roster)).text,
              QStringLiteral("Informe as tentativas de Lance livre."));
    f.totals.insert(tf::slotKey(shot, {}), QStringLiteral("5"));
    // With a shared total of 5, player 10's 7 exceeds it, and the message names the athlete in
    // title case.
    EXPECT_EQ(std::get<TrainingMessage>(tf::buildSave(f, roster)).text,
              QStringLiteral("Ana Maria tem 7 em Lance livre, mais que as 5 tentativas. Corrija "
                             "antes de salvar."));
    // The own total of 8 overrides the shared 5, so the save goes through. The blank note is then
    // dropped from the session.
    f.totals.insert(trainingPlayerTotalKey(shot, {}, 10), QStringLiteral("8"));
    f.note = QStringLiteral("   ");
    const auto batch = std::get<tf::TrainingSaveBatch>(tf::buildSave(f, roster));
    // The physical and court measures go into two sessions with distinct ids, fisico first. Player
    // 20 is outside the roster and adds no measure.
    ASSERT_EQ(batch.sessions.size(), 2);
    EXPECT_EQ(batch.sessions[0].first.kind, QStringLiteral("fisico"));
    EXPECT_EQ(batch.sessions[1].first.kind, QStringLiteral("quadra"));
    EXPECT_NE(batch.sessions[0].first.id, batch.sessions[1].first.id);
    EXPECT_FALSE(batch.sessions[0].first.note);
    EXPECT_EQ(batch.sessions[1].second[0].total, 8);
    EXPECT_EQ(batch.measureCount(), 2) << "the athlete of another team is left out";
    EXPECT_EQ(tf::savedMessage(batch),
              QStringLiteral("Salvos 2 treinos (2 medidas): físico e quadra são separados."));

    // One out-of-range value blocks the whole save, and its range message gets the correction
    // suffix.
    f.values.insert(trainingValueKey(QStringLiteral("fis_peso"), {}, 11), QStringLiteral("251"));
    EXPECT_EQ(
        std::get<TrainingMessage>(tf::buildSave(f, roster)).text,
        QStringLiteral("Valor fora da faixa esperada (20 a 250 kg). Corrija antes de salvar."));

    // Each drain outcome maps to one message. A network failure and an expired session tell how
    // many sessions wait on the device, rejected measures are counted, and a clean drain gives no
    // message.
    const struct {
        TrainingDrainResult result;
        std::optional<QString> text;
    } drains[] = {
        {{true, 0, 1, 1, 0, TrainingLoadFailure::rede, false, {}},
         QStringLiteral("Sem conexão: 1 treino está salvo neste aparelho e sobe sozinho quando a "
                        "rede voltar.")},
        {{true, 0, 2, 2, 0, TrainingLoadFailure::sessao, false, {}},
         QStringLiteral("Sua sessão expirou: 2 treinos estão salvos neste aparelho e sobem quando "
                        "você entrar de novo.")},
        {{true, 0, 1, 0, 2, std::nullopt, false, {}},
         QStringLiteral("2 medidas não foram aceitas pelo servidor por estar fora dos limites. O "
                        "resto do treino subiu normalmente.")},
        {{true, 0, 1, 0, 0, std::nullopt, false, {}}, std::nullopt},
    };
    for (const auto &c : drains) EXPECT_EQ(tf::drainMessage(c.result), c.text);
}

} // namespace
} // namespace tessaly
