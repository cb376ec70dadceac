/*
 * Keeps the training entry form's state as typed text and derives everything else from it: parsing
 * and range checks, totals, counts and the save summary. Values are keyed "exercise|cut|player"
 * and totals by slot or per player, so most functions start by splitting keys with splitValueKey
 * and then filter by the roster's player ids. Edits go through onValueChanged, step, setTotal and
 * the kind and exercise setters. draftJson and restoreDraft persist the state. buildSave turns the
 * texts into at most one session per kind and its measures, and the message functions word the
 * results of saving and sending.
 */
#include "presentation/training/logic/training_form.h"

#include "core/training/training_store.h"
#include "domain/text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tessaly::trainingform {
namespace {

// A value key split into its three parts; playerId is only meaningful once splitValueKey has
// accepted the third part as a whole number.
struct KeyParts {
    QString exerciseId;
    QString cut;
    qint64 playerId = 0;
};

// "exercise|cut|player" with a whole player id; none for totals and foreign keys.
std::optional<KeyParts> splitValueKey(const QString &key) {
    const QStringList parts = key.split(u'|');
    // Slot keys "exercise|cut" have two parts and are rejected here, so counting and saving only
    // see per-player values.
    if (parts.size() != 3) return std::nullopt;
    bool ok = false;
    // A non-numeric or fractional third part, such as "12a" or "3.5", fails toLongLong and drops
    // the key.
    const qint64 player = parts[2].toLongLong(&ok);
    if (!ok) return std::nullopt;
    return KeyParts{parts[0], parts[1], player};
}

} // namespace

std::optional<double> parseNumber(const QString &text) {
    QString t = text.trimmed();
    // Bounded before parsing: a pasted megabyte of digits is no measure.
    if (t.isEmpty() || t.size() > 32) return std::nullopt;
    // Accepts a decimal comma: "1,5" becomes "1.5" before matching, so "1,5" and "1.5" parse
    // alike.
    t.replace(u',', u'.');
    static const QRegularExpression plain(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!plain.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // An exponent that overflows, such as "1e999", matches the pattern but yields no finite value
    // and is rejected here.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString shortNumber(double x) {
    // Whole values use format argument 0 and fractional ones argument 1, so a range bound of 20
    // shows as "20" and 0.5 keeps its fraction.
    if (x == std::round(x)) return formatTrainingNumber(0, x);
    return formatTrainingNumber(1, x);
}

std::optional<std::pair<double, double>> plausibleRange(const TrainingExercise &e) {
    // Hit counts have no fixed range; they are checked against the attempts total in buildSave
    // instead.
    if (e.isHits()) return std::nullopt;
    static const QHash<QString, std::pair<double, double>> byId = {
        {QStringLiteral("fis_peso"), {20, 250}},
        {QStringLiteral("fis_estatura"), {100, 250}},
        {QStringLiteral("fis_envergadura"), {100, 280}},
        {QStringLiteral("fis_alcance_pe"), {120, 320}},
        {QStringLiteral("fis_salto_vertical_parado"), {5, 150}},
        {QStringLiteral("fis_salto_vertical_corrida"), {5, 150}},
        {QStringLiteral("fis_salto_horizontal"), {30, 400}},
        {QStringLiteral("fis_medicine_ball_2kg"), {50, 1500}},
        {QStringLiteral("fis_sentar_alcancar"), {0, 80}},
    };
    // Bounds for a specific exercise take precedence over the unit's defaults. For example,
    // fis_sentar_alcancar uses 0..80 rather than the cm default of 0..600.
    if (const auto it = byId.constFind(e.id); it != byId.constEnd()) return *it;
    switch (e.unit) {
    case TrainingUnit::kg:
        return std::pair{20.0, 250.0};
    case TrainingUnit::cm:
        return std::pair{0.0, 600.0};
    case TrainingUnit::segundos:
        return std::pair{0.5, 600.0};
    case TrainingUnit::metros:
        return std::pair{1.0, 10000.0};
    case TrainingUnit::repeticoes:
        return std::pair{0.0, 500.0};
    case TrainingUnit::razao:
    // Ratios and the body-mass index get no range check at all.
    case TrainingUnit::imc:
        return std::nullopt;
    }
    // Reached only if the unit holds a value outside the listed enumerators.
    return std::nullopt;
}

std::optional<QString> rangeError(const QString &exerciseId, const QString &text) {
    const auto exercise = trainingExercise(exerciseId);
    // Unknown exercises, ranges that do not apply and unparseable text all give no error. Only a
    // number outside the bounds is reported.
    if (!exercise) return std::nullopt;
    const auto range = plausibleRange(*exercise);
    if (!range) return std::nullopt;
    const auto value = parseNumber(text);
    // The bounds are inclusive. For example, with fis_peso, 250 passes and 250.5 yields "Valor
    // fora da faixa esperada (20 a 250" followed by the unit suffix and ")".
    if (!value || (*value >= range->first && *value <= range->second)) return std::nullopt;
    const QString suffix = trainingUnitSuffix(exercise->unit);
    // The suffix is left off for repetitions and for units without one, so the message ends right
    // after the upper bound.
    const QString unit = exercise->unit == TrainingUnit::repeticoes || suffix.isEmpty()
                             ? QString()
                             : QStringLiteral(" ") + suffix;
    return QStringLiteral("Valor fora da faixa esperada (") + shortNumber(range->first) +
           QStringLiteral(" a ") + shortNumber(range->second) + unit + u')';
}

std::optional<QString> rangeErrorForKey(const TrainingFormState &form, const QString &key) {
    const qsizetype bar = key.indexOf(u'|');
    // A key with no bar, or one that starts with a bar, has no exercise id and cannot be checked.
    if (bar <= 0) return std::nullopt;
    const QString *text = form.values.find(key);
    // A key absent from the values checks empty text, which never parses and so is never out of
    // range.
    return rangeError(key.left(bar), text ? *text : QString());
}

QString slotKey(const QString &exerciseId, const QString &cut) { return exerciseId + u'|' + cut; }

std::optional<double> totalFor(const TrainingFormState &form, const QString &exerciseId,
                               const QString &cut, qint64 playerId) {
    // Zero, negative and unparseable totals count as absent, so they fall through to the next
    // source.
    const auto positive = [](const QString *text) -> std::optional<double> {
        if (!text) return std::nullopt;
        const auto v = parseNumber(*text);
        return v && *v > 0 ? v : std::nullopt;
    };
    // The player's own total wins over the slot-wide one. For example, own "0" with slot "10"
    // gives 10, and own "8" with slot "10" gives 8.
    if (auto own = positive(form.totals.find(trainingPlayerTotalKey(exerciseId, cut, playerId))))
        return own;
    return positive(form.totals.find(slotKey(exerciseId, cut)));
}

QList<QPair<QString, int>> countsByExercise(const TrainingFormState &form,
                                            const QSet<qint64> &rosterIds) {
    // A list rather than a hash, so exercises keep the order in which their first value appears in
    // the form.
    QList<QPair<QString, int>> out;
    for (const auto entry : form.values) {
        // Only values that parse are counted; half-typed or garbage texts are not entries.
        if (!parseNumber(entry.value)) continue;
        const auto parts = splitValueKey(entry.key);
        if (!parts || !rosterIds.contains(parts->playerId)) continue;
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const auto &p) { return p.first == parts->exerciseId; });
        // Counts are per exercise across all its cuts. Two cuts of the same exercise for one
        // player count 2.
        if (it == out.end())
            out.append({parts->exerciseId, 1});
        else
            ++it->second;
    }
    return out;
}

int entryCount(const TrainingFormState &form, const QSet<qint64> &rosterIds) {
    int n = 0;
    // Equals the number of parseable roster values across every exercise.
    for (const auto &c : countsByExercise(form, rosterIds)) n += c.second;
    return n;
}

std::pair<int, QString> invalidSummary(const TrainingFormState &form,
                                       const QSet<qint64> &rosterIds) {
    int count = 0;
    QString label;
    for (const QString &key : form.values.keys()) {
        const auto parts = splitValueKey(key);
        // Values of players outside the roster are ignored even when out of range, matching what
        // buildSave checks.
        if (!parts || !rosterIds.contains(parts->playerId) || !rangeErrorForKey(form, key))
            continue;
        // Only the first offending key in iteration order supplies the label; later ones only
        // raise the count.
        if (count++ == 0) label = trainingExerciseLabel(parts->exerciseId);
    }
    return {count, label};
}

QList<Player> rosterOf(const QList<Player> &players, qint64 teamId) {
    QList<Player> out;
    for (const Player &p : players)
        if (p.teamId == teamId) out.append(p);
    // Stable sort, so players with the same number, or with no number and the same lowercased
    // nickname, keep their input order.
    std::stable_sort(out.begin(), out.end(), [](const Player &a, const Player &b) {
        // When exactly one player has a number, that player goes first. Example order: #7, #12,
        // then unnumbered players "ana" before "Bia".
        if (a.jerseyNumber.has_value() != b.jerseyNumber.has_value())
            return a.jerseyNumber.has_value();
        // If both have numbers, the two numbers decide unless they are equal. If neither has one,
        // the nickname decides.
        if (a.jerseyNumber && *a.jerseyNumber != *b.jerseyNumber)
            return *a.jerseyNumber < *b.jerseyNumber;
        return a.nickname.toLower() < b.nickname.toLower();
    });
    return out;
}

std::optional<QString> onValueChanged(TrainingFormState &form, const QString &key,
                                      const QString &typed, std::optional<double> cap) {
    // The text is cut to kMaxNumberChars (7) before anything else. The shortened text is returned
    // so the field can show it instead of what was typed.
    QString text = typed.left(kMaxNumberChars);
    std::optional<QString> shown;
    if (text != typed) shown = text;
    if (cap) {
        const auto v = parseNumber(text);
        // Only values above the cap are replaced. With cap 10, typing "15" stores and returns
        // "10", while "-3" and half-typed text are kept as typed.
        if (v && *v > *cap) {
            text = formatTrainingNumber(0, *cap);
            shown = text;
        }
    }
    // Blank text removes the key instead of storing it, so emptied fields no longer count or get
    // saved.
    if (text.trimmed().isEmpty())
        form.values.remove(key);
    else
        form.values.insert(key, text);
    return shown;
}

QString step(TrainingFormState &form, const QString &key, int delta, std::optional<double> cap) {
    const QString *current = form.values.find(key);
    // A missing or unparseable current text starts from 0. For example, "3" stepped by -1 gives 2,
    // and blank stepped by +1 gives 1.
    double v = (current ? parseNumber(*current) : std::nullopt).value_or(0) + delta;
    // Clamped to the range from 0 to the cap. For example, "0" stepped by -1 stays 0, and with cap
    // 5 the text "5" stepped by +1 stays 5.
    if (v < 0) v = 0;
    if (cap && v > *cap) v = *cap;
    const QString text = formatTrainingNumber(0, v);
    // The value is written even when clamping leaves it unchanged, so stepping always leaves a
    // stored, normalized text.
    form.values.insert(key, text);
    return text;
}

bool clearValue(TrainingFormState &form, const QString &key) { return form.values.remove(key); }

void setTotal(TrainingFormState &form, const QString &key, const QString &text) {
    // Totals keep at most four characters after trimming, and a blank total removes the key so
    // totalFor falls back to the slot total.
    const QString t = text.trimmed().left(4);
    if (t.isEmpty())
        form.totals.remove(key);
    else
        form.totals.insert(key, t);
}

void clearEntries(TrainingFormState &form) {
    // Only typed values and totals are cleared; team, kind, date, exercise, cut, note and custom
    // exercises stay.
    form.values = {};
    form.totals = {};
}

void selectExercise(TrainingFormState &form, const QString &id) {
    const auto exercise = trainingExercise(id);
    // The kind follows the exercise, so a restored draft finds the exercise under its kind.
    if (exercise) form.kind = exercise->kind;
    form.exerciseId = id;
    // Exercises with cuts start on their first cut. Exercises without cuts, and unknown ids, get
    // an empty cut.
    form.cut = exercise && exercise->hasCuts() ? exercise->cuts.first() : QString();
}

bool changeKind(TrainingFormState &form, const QString &kind) {
    // Choosing the current kind is a no-op and reports false, so callers can skip refreshing.
    if (kind == form.kind) return false;
    form.kind = kind;
    // The selected exercise belongs to the old kind, so the selection is dropped. Typed values are
    // kept.
    form.exerciseId.reset();
    form.cut.clear();
    return true;
}

Json draftJson(const TrainingFormState &form, bool cleared) {
    Json out = Json::object();
    if (form.teamId) out["teamId"] = *form.teamId;
    out["kind"] = toStd(form.kind);
    out["date"] = toStd(trainingDateToIso(form.date));
    if (form.exerciseId) out["exerciseId"] = toStd(*form.exerciseId);
    out["cut"] = toStd(form.cut);
    if (!form.customExercises.isEmpty()) {
        Json list = Json::array();
        for (const QString &id : form.customExercises) list.push_back(toStd(id));
        out["meusExercicios"] = std::move(list);
    }
    Json values = Json::object(), totals = Json::object();
    // A cleared draft still keeps the form's choices but writes empty value and total objects and
    // omits the note.
    if (!cleared) {
        for (const auto e : form.values) values[toStd(e.key)] = toStd(e.value);
        for (const auto e : form.totals) totals[toStd(e.key)] = toStd(e.value);
    }
    out["values"] = std::move(values);
    out["totals"] = std::move(totals);
    const QString note = form.note.trimmed();
    if (!cleared && !note.isEmpty()) out["note"] = toStd(note);
    return out;
}

void restoreDraft(TrainingFormState &form, const Json &draft, const QList<Team> &teams) {
    if (!draft.is_object()) return;
    // Only integer ids are read, and the team is accepted when no team list is available to check
    // against.
    if (const auto it = draft.find("teamId"); it != draft.end() && it->is_number_integer()) {
        const qint64 id = it->get<qint64>();
        const bool known =
            teams.isEmpty() ||
            std::any_of(teams.begin(), teams.end(), [id](const Team &t) { return t.id == id; });
        if (known) form.teamId = id;
    }
    if (const auto it = draft.find("kind"); it != draft.end() && it->is_string()) {
        const QString kind = fromStd(it->get<std::string>());
        // Kinds other than the two known ones leave the current kind in place.
        if (kind == kTrainingKindFisico || kind == kTrainingKindQuadra) form.kind = kind;
    }
    if (const auto it = draft.find("date"); it != draft.end() && it->is_string())
        if (const auto d = tryTrainingDateFromIso(fromStd(it->get<std::string>()))) form.date = *d;
    // Custom exercise ids are added to the set the form already holds; each must pass both the
    // custom test and the id pattern.
    if (const auto it = draft.find("meusExercicios"); it != draft.end() && it->is_array())
        for (const Json &e : *it)
            if (e.is_string() && isTrainingCustomExercise(fromStd(e.get<std::string>())) &&
                matchesTrainingExerciseIdPattern(fromStd(e.get<std::string>())))
                form.customExercises.insert(fromStd(e.get<std::string>()));
    // Runs after the kind is restored: an exercise whose kind differs from the restored kind is
    // ignored and the previous selection is kept.
    if (const auto it = draft.find("exerciseId"); it != draft.end() && it->is_string()) {
        const QString id = fromStd(it->get<std::string>());
        const auto exercise = trainingExercise(id);
        if (exercise && exercise->kind == form.kind) {
            form.exerciseId = id;
            // The cut is reset once the exercise is accepted. A missing or unknown cut member
            // therefore leaves it empty, and an empty saved cut is accepted as is.
            form.cut.clear();
            if (const auto c = draft.find("cut"); c != draft.end() && c->is_string()) {
                const QString cut = fromStd(c->get<std::string>());
                if (cut.isEmpty() || exercise->cuts.contains(cut)) form.cut = cut;
            }
        }
    }
    const auto copyTexts = [&draft](const char *member, OrderedMap<QString, QString> &into) {
        const auto it = draft.find(member);
        if (it == draft.end() || !it->is_object()) return;
        for (const auto &[key, value] : it->items())
            if (value.is_string() && !value.get<std::string>().empty())
                into.insert(fromStd(key), fromStd(value.get<std::string>()).left(kMaxNumberChars));
    };
    copyTexts("values", form.values);
    copyTexts("totals", form.totals);
    if (const auto it = draft.find("note"); it != draft.end() && it->is_string())
        form.note = fromStd(it->get<std::string>()).left(kMaxNoteChars);
}

QString shortDate(const QDate &date, bool withYear) {
    // Pads to two digits. Day 5 of month 9 gives "05/09", and withYear appends the year modulo
    // 100, also padded.
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    QString out = two(date.day()) + u'/' + two(date.month());
    if (withYear) out += u'/' + two(date.year() % 100);
    return out;
}

// Zero takes the plural form, as in "0 medidas".
QString plural(int n, const QString &one, const QString &other) { return n == 1 ? one : other; }

int TrainingSaveBatch::measureCount() const {
    int n = 0;
    for (const auto &s : sessions) n += int(s.second.size());
    return n;
}

std::variant<TrainingSaveBatch, TrainingMessage>
buildSave(const TrainingFormState &form, const QList<Player> &roster, QSet<qint64> used) {
    QHash<qint64, const Player *> byId;
    for (const Player &p : roster) byId.insert(p.id, &p);
    // First pass: any out-of-range value of a roster player stops the save before any id is drawn.
    for (const QString &key : form.values.keys()) {
        const auto parts = splitValueKey(key);
        if (!parts || !byId.contains(parts->playerId)) continue;
        if (const auto error = rangeErrorForKey(form, key))
            return TrainingMessage{*error + QStringLiteral(". Corrija antes de salvar."),
                                   TrainingToastKind::bad};
    }

    QHash<QString, TrainingSession> sessionOfKind;
    QHash<QString, QList<TrainingMeasure>> measuresOfKind;
    QStringList missingTotals;
    const QString note = form.note.trimmed();
    for (const auto entry : form.values) {
        const auto parts = splitValueKey(entry.key);
        if (!parts || !byId.contains(parts->playerId)) continue;
        const auto exercise = trainingExercise(parts->exerciseId);
        if (!exercise) continue;
        const auto value = parseNumber(entry.value);
        if (!value) continue;
        std::optional<double> total;
        // Hit counts need a positive attempts total, from the player's own total or else the
        // slot's. A value without one is skipped and its exercise noted once.
        if (exercise->isHits()) {
            total = totalFor(form, exercise->id, parts->cut, parts->playerId);
            if (!total) {
                if (!missingTotals.contains(exercise->label)) missingTotals.append(exercise->label);
                continue;
            }
            // More hits than attempts stops the save. For example, 9 hits with a total of 8 names
            // the player and both numbers.
            if (*value > *total)
                return TrainingMessage{
                    byId[parts->playerId]->displayName() + QStringLiteral(" tem ") +
                        formatTrainingNumber(0, *value) + QStringLiteral(" em ") + exercise->label +
                        QStringLiteral(", mais que as ") + formatTrainingNumber(0, *total) +
                        QStringLiteral(" tentativas. Corrija antes de salvar."),
                    TrainingToastKind::bad};
        }
        // Each kind gets one session, created lazily on its first measure. Sessions need
        // form.teamId to be set, and the trimmed note is stored only when non-empty.
        if (!sessionOfKind.contains(exercise->kind)) {
            const qint64 id = newTrainingId(used);
            // Each drawn id joins the set so the next newTrainingId call cannot return it again
            // within this batch.
            used.insert(id);
            sessionOfKind.insert(
                exercise->kind,
                TrainingSession{id, *form.teamId, form.date, exercise->kind, std::nullopt,
                                note.isEmpty() ? std::nullopt : std::optional<QString>(note)});
        }
        const qint64 measureId = newTrainingId(used);
        used.insert(measureId);
        const TrainingMeasure m{measureId,       sessionOfKind[exercise->kind].id,
                                parts->playerId, exercise->id,
                                *value,          total,
                                parts->cut,      std::nullopt};
        // Invalid measures are dropped after their id is drawn; a kind left with no valid measures
        // is not written below.
        if (m.isValid()) measuresOfKind[exercise->kind].append(m);
    }
    // Missing totals take precedence over saving the rest. Only the first exercise that lacks
    // attempts is named.
    if (!missingTotals.isEmpty())
        return TrainingMessage{QStringLiteral("Informe as tentativas de ") + missingTotals.first() +
                                   u'.',
                               TrainingToastKind::warn};
    TrainingSaveBatch batch;
    // The physical session comes first, then the court session, giving at most two sessions per
    // batch.
    for (const QString &kind : {kTrainingKindFisico, kTrainingKindQuadra})
        if (!measuresOfKind.value(kind).isEmpty())
            batch.sessions.append({sessionOfKind[kind], measuresOfKind[kind]});
    // Kinds other than these two come only from foreign keys and are never built above.
    if (batch.sessions.isEmpty())
        return TrainingMessage{QStringLiteral("Lance ao menos uma medida antes de salvar."),
                               TrainingToastKind::warn};
    return batch;
}

QString savedMessage(const TrainingSaveBatch &batch) {
    const int total = batch.measureCount();
    const QString word = plural(total, QStringLiteral("medida"), QStringLiteral("medidas"));
    // A batch from buildSave has one or two sessions, so anything other than one is the
    // two-session case.
    if (batch.sessions.size() == 1)
        return QStringLiteral("Treino salvo: ") + QString::number(total) + u' ' + word + u'.';
    return QStringLiteral("Salvos 2 treinos (") + QString::number(total) + u' ' + word +
           QStringLiteral("): físico e quadra são separados.");
}

std::optional<QString> drainMessage(const TrainingDrainResult &r) {
    // A drain that did not run reports nothing.
    if (!r.ran) return std::nullopt;
    // Discarded measures are reported only when the drain had no failure. A failure is worded
    // below instead.
    if (!r.failure && r.discarded > 0) {
        const int n = r.discarded;
        return QString::number(n) + u' ' +
               plural(n, QStringLiteral("medida"), QStringLiteral("medidas")) + u' ' +
               plural(n, QStringLiteral("não foi aceita"), QStringLiteral("não foram aceitas")) +
               QStringLiteral(" pelo servidor por estar fora dos limites. O resto do treino subiu "
                              "normalmente.");
    }
    // A failure with nothing left waiting needs no message.
    if (!r.failure || r.stillPending < 1) return std::nullopt;
    const int n = r.stillPending;
    const QString count =
        QString::number(n) + u' ' + plural(n, QStringLiteral("treino"), QStringLiteral("treinos"));
    // Verbs agree with the count. With n = 1 the text reads "1 treino está salvo neste aparelho e
    // sobe".
    const QString kept = plural(n, QStringLiteral("está"), QStringLiteral("estão")) + u' ' +
                         plural(n, QStringLiteral("salvo"), QStringLiteral("salvos")) +
                         QStringLiteral(" neste aparelho e ") +
                         plural(n, QStringLiteral("sobe"), QStringLiteral("sobem"));
    // Each failure says when the waiting sessions will be sent again: at the next sign-in, at the
    // next attempt, or when the network returns.
    switch (*r.failure) {
    case TrainingLoadFailure::sessao:
        return QStringLiteral("Sua sessão expirou: ") + count + u' ' + kept +
               QStringLiteral(" quando você entrar de novo.");
    case TrainingLoadFailure::acesso:
        return QStringLiteral("O servidor recusou o envio agora: ") + count + u' ' + kept +
               QStringLiteral(" na próxima tentativa.");
    case TrainingLoadFailure::rede:
        return QStringLiteral("Sem conexão: ") + count + u' ' + kept + u' ' +
               plural(n, QStringLiteral("sozinho"), QStringLiteral("sozinhos")) +
               QStringLiteral(" quando a rede voltar.");
    }
    return std::nullopt;
}

QStringList refusalLines(const TrainingDrainResult &r) {
    QStringList lines;
    for (const TrainingRefusal &refusal : r.refused) {
        const QString &kind = refusal.session.kind;
        // Unknown kinds are shown as their raw text.
        const QString kindText = kind == kTrainingKindFisico   ? QStringLiteral("físico")
                                 : kind == kTrainingKindQuadra ? QStringLiteral("de quadra")
                                                               : kind;
        lines << QStringLiteral("Treino ") + kindText + QStringLiteral(" de ") +
                     shortDate(refusal.session.date, false) +
                     QStringLiteral(" recusado pelo servidor e guardado neste aparelho: ") +
                     refusal.reason.trimmed();
    }
    // Unreadable stored sessions get one summary line after the per-session refusals.
    if (const int n = r.unreadable; n > 0)
        lines << QString::number(n) + u' ' +
                     plural(n, QStringLiteral("treino guardado"),
                            QStringLiteral("treinos guardados")) +
                     QStringLiteral(" neste aparelho ") +
                     plural(n, QStringLiteral("não pôde ser lido e não será enviado"),
                            QStringLiteral("não puderam ser lidos e não serão enviados")) +
                     QStringLiteral("; o arquivo de treinos continua com ") +
                     plural(n, QStringLiteral("ele"), QStringLiteral("eles")) + u'.';
    return lines;
}

TrainingSaveSummary saveSummary(const TrainingFormState &form, const QList<Player> &roster) {
    TrainingSaveSummary s;
    QSet<qint64> rosterIds;
    for (const Player &p : roster) rosterIds.insert(p.id);
    QSet<QString> slotSet;
    QSet<qint64> measured;
    double sum = 0;
    int counted = 0;
    for (const auto entry : form.values) {
        const auto v = parseNumber(entry.value);
        const auto parts = splitValueKey(entry.key);
        // Only parseable values of roster players count, as in countsByExercise.
        if (!v || !parts || !rosterIds.contains(parts->playerId)) continue;
        ++s.entries;
        slotSet.insert(slotKey(parts->exerciseId, parts->cut));
        measured.insert(parts->playerId);
        // The average covers only the selected exercise in its current cut.
        if (form.exerciseId && parts->exerciseId == *form.exerciseId && parts->cut == form.cut) {
            sum += *v;
            ++counted;
        }
    }
    for (const Player &p : roster)
        if (!measured.contains(p.id)) s.missing.append(p);
    s.measuredAthletes = int(measured.size());
    // Possible entries are the roster size times the distinct exercise-and-cut slots, with at
    // least one slot. For example, 12 players with 2 slots gives 24, and with no values gives 12.
    s.possible = int(roster.size()) * std::max<int>(1, int(slotSet.size()));
    const auto counts = countsByExercise(form, rosterIds);
    const auto exercise = form.exerciseId ? trainingExercise(*form.exerciseId) : std::nullopt;
    s.average = QStringLiteral("—");
    // The average is shown only when at most one exercise has values and the selected one has
    // values in its cut. For example, 3 and 4 give 3.5, formatted by formatTrainingValue unless
    // the exercise counts hits.
    if (counts.size() <= 1 && exercise && counted > 0)
        s.average = exercise->isHits() ? formatTrainingNumber(0, sum / counted)
                                       : formatTrainingValue(exercise, sum / counted);
    // A single exercise is titled by the selected exercise's label, or "Treino" with none
    // selected. Two or more give, for example, "3 exercícios".
    if (counts.size() < 2)
        s.title = exercise ? exercise->label : QStringLiteral("Treino");
    else
        s.title = QString::number(counts.size()) + QStringLiteral(" exercícios");
    return s;
}

QString kindLabel(const QString &kind) {
    if (kind == kTrainingKindFisico) return QStringLiteral("Físico");
    if (kind == kTrainingKindQuadra) return QStringLiteral("Quadra");
    return kind;
}

QString exerciseHint(const TrainingExercise &e) {
    QStringList parts;
    if (!e.protocol().isEmpty()) parts << e.protocol();
    if (e.hasCuts()) parts << QString::number(e.cuts.size()) + QStringLiteral(" recortes");
    // The unit is shown only when there is neither a protocol nor cuts, and never for repetitions.
    if (parts.isEmpty() && e.unit != TrainingUnit::repeticoes &&
        !trainingUnitSuffix(e.unit).isEmpty())
        parts << QStringLiteral("em ") + trainingUnitSuffix(e.unit);
    return parts.join(QStringLiteral(" · "));
}

QString exerciseSubtitle(const TrainingExercise &e) {
    // An empty description falls back to the hint.
    return e.description.isEmpty() ? exerciseHint(e) : e.description;
}

QString countLine(int n) {
    // One entry reads "1 lançamento já digitado"; any other count, zero included, uses the plural.
    return QString::number(n) + u' ' +
           plural(n, QStringLiteral("lançamento já digitado"),
                  QStringLiteral("lançamentos já digitados"));
}

} // namespace tessaly::trainingform
