// Accounts: registration with an e-mailed code (written to the log instead), sign-in, password
// reset and change, account deletion, and the session check.
#include "context.h"
#include "crypto.h"

#include <algorithm>
#include <chrono>
#include <iostream>

namespace tessaly::server {

namespace {

constexpr std::int64_t kCodeLifetimeSeconds = 15 * 60;
// Wrong guesses allowed per account and kind within one window of a code's lifetime, however
// many codes are sent meanwhile: a new code must not buy new guesses.
constexpr int kCodeAttempts = 5;
constexpr std::int64_t kSessionIdleSeconds = 90 * 24 * 3600;
constexpr std::size_t kMinPasswordLength = 6;
constexpr std::size_t kMaxPasswordBytes = 1024;
// The longest address mail can carry; the accounts table holds nothing longer.
constexpr std::size_t kMaxEmailBytes = 254;
constexpr std::size_t kCodeDigits = 6;

const std::string kBadCode = "Código inválido ou expirado.";
const std::string kNoAccount = "Nenhuma conta com este e-mail.";
const std::string kAlreadyVerified = "Este e-mail já foi confirmado. Faça login.";
const std::string kTooManyCodes =
    "Você pediu códigos demais. Aguarde alguns minutos e peça de novo.";
const std::string kTooManyGuesses =
    "Tentativas demais com código errado. Aguarde alguns minutos e tente de novo.";
const std::string kTooManyLogins = "Muitas tentativas de login. Aguarde alguns minutos e tente de "
                                   "novo.";
const std::string kTooManyResets = "Muitas tentativas de redefinir a senha. Aguarde alguns "
                                   "minutos e tente de novo.";
const std::string kWrongLogin = "E-mail ou senha incorretos.";
const std::string kSessionEnded = "Sessão inválida ou expirada. Entre de novo.";
const std::string kBadEmail = "E-mail inválido.";

// The request's e-mail as accounts are keyed: without surrounding blanks, in lower case. One
// longer than any stored address is refused before it is looked up or counted (the login limits
// keep each e-mail as a key for a whole window), and measured before it is copied: a copy of
// megabytes would be the costliest part of the refusal.
std::string requireEmail(const Json &body) {
    const auto it = body.find("email");
    if (it == body.end() || !it->is_string()) failField("email");
    const std::string &sent = it->get_ref<const std::string &>();
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto begin = std::find_if_not(sent.begin(), sent.end(), blank);
    const auto end =
        std::find_if_not(sent.rbegin(), std::make_reverse_iterator(begin), blank).base();
    if (std::size_t(end - begin) > kMaxEmailBytes) fail(400, kBadEmail);
    std::string email(begin, end);
    for (char &c : email)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return email;
}

// Codes are six digits; anything longer cannot be one and is refused before it is hashed.
std::string requireCode(const Json &body) {
    std::string code = requireText(body, "code");
    if (code.size() > kCodeDigits) fail(400, kBadCode);
    return code;
}

bool plausibleEmail(const std::string &email) {
    if (email.size() < 3 || email.size() > kMaxEmailBytes) return false;
    for (unsigned char c : email)
        if (c <= 0x20 || c == 0x7f) return false;
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    const std::string domain = email.substr(at + 1);
    const auto dot = domain.find('.');
    return dot != std::string::npos && dot > 0 && domain.back() != '.';
}

// Hashing time grows with the length, so no password longer than any that could be set is
// hashed.
void checkPasswordSize(const std::string &password, const std::string &subject) {
    if (password.size() > kMaxPasswordBytes) fail(400, subject + " é longa demais.");
}

// Counted like the client counts (UTF-16 code units), so both agree on "at least 6".
void checkNewPassword(const std::string &password, const std::string &subject) {
    if (utf16Length(password) < kMinPasswordLength)
        fail(400, subject + " precisa de pelo menos 6 caracteres.");
    checkPasswordSize(password, subject);
}

struct AccountRow {
    std::int64_t id = 0;
    std::string passwordHash;
    bool verified = false;
};

std::optional<AccountRow> findAccount(Db &db, const std::string &email) {
    Statement st(db, "SELECT id, password_hash, verified FROM accounts WHERE email = ?");
    st.bind(1, email);
    if (!st.step()) return std::nullopt;
    return AccountRow{st.integer(0), st.text(1), st.integer(2) != 0};
}

std::string codeHash(std::int64_t accountId, const std::string &kind, const std::string &code) {
    return sha256Hex(kind + ":" + std::to_string(accountId) + ":" + code);
}

bool mayIssueCode(ServerContext &ctx, std::int64_t accountId) {
    const std::string key = std::to_string(accountId);
    const std::int64_t now = nowSeconds();
    return ctx.codeSpacing.allows(key, now) && ctx.codesPerHour.allows(key, now);
}

// Replaces any earlier code of that kind and writes the line the mail would carry. The count
// of wrong guesses stays with the account, not with the code (see checkCode).
void issueCode(ServerContext &ctx, std::int64_t accountId, const std::string &email,
               const std::string &kind) {
    const std::string code = newSixDigitCode();
    const std::int64_t now = nowSeconds();
    Statement st(
        ctx.db,
        "INSERT INTO codes (account_id, kind, code_hash, expires_at, attempts, budget_ends) "
        "VALUES (?, ?, ?, ?, 0, 0) ON CONFLICT (account_id, kind) DO UPDATE SET "
        "code_hash = excluded.code_hash, expires_at = excluded.expires_at");
    st.bindAll(accountId, kind, codeHash(accountId, kind, code), now + kCodeLifetimeSeconds);
    st.run();
    const std::string key = std::to_string(accountId);
    ctx.codeSpacing.record(key, now);
    ctx.codesPerHour.record(key, now);
    ctx.log((kind == "verify" ? "verification" : "reset") + std::string(" code for ") + email +
            ": " + code);
}

// A wrong guess uses up one of a few attempts, so six digits cannot be walked through. The
// attempts are counted per window of a code's lifetime, begun by the first wrong guess; a
// fresh code within the window starts with what is left. Returns the stored hash of the code.
std::string checkCode(Db &db, std::int64_t accountId, const std::string &kind,
                      const std::string &code) {
    Statement st(db, "SELECT code_hash, expires_at, attempts, budget_ends FROM codes "
                     "WHERE account_id = ? AND kind = ?");
    st.bind(1, accountId).bind(2, kind);
    if (!st.step()) fail(400, kBadCode);
    const std::string stored = st.text(0);
    const std::int64_t now = nowSeconds();
    const std::int64_t expiresAt = st.integer(1);
    const bool windowOpen = st.integer(3) > now;
    const std::int64_t attempts = windowOpen ? st.integer(2) : 0;
    if (expiresAt < now) fail(400, "Código inválido ou expirado. Peça um novo código.");
    if (attempts >= kCodeAttempts) fail(400, kTooManyGuesses);
    if (!constantTimeEquals(stored, codeHash(accountId, kind, code))) {
        Statement bump(db, "UPDATE codes SET attempts = ?, budget_ends = ? "
                           "WHERE account_id = ? AND kind = ?");
        bump.bindAll(attempts + 1, windowOpen ? st.integer(3) : now + kCodeLifetimeSeconds,
                     accountId, kind);
        bump.run();
        fail(400, kBadCode);
    }
    return stored;
}

// Uses the code up when it is still the one checked; false when it was used or replaced since.
bool dropCode(Db &db, std::int64_t accountId, const std::string &kind,
              const std::string &storedHash) {
    Statement drop(db, "DELETE FROM codes WHERE account_id = ? AND kind = ? AND code_hash = ?");
    drop.bind(1, accountId).bind(2, kind).bind(3, storedHash);
    drop.run();
    return db.changes() == 1;
}

void consumeCode(Db &db, std::int64_t accountId, const std::string &kind, const std::string &code) {
    if (!dropCode(db, accountId, kind, checkCode(db, accountId, kind, code))) fail(400, kBadCode);
}

std::string openSession(Db &db, std::int64_t accountId) {
    const std::string token = newSessionToken();
    Statement st(db, "INSERT INTO sessions (token_hash, account_id, created_at, last_used_at) "
                     "VALUES (?, ?, ?, ?)");
    const std::int64_t now = nowSeconds();
    st.bindAll(sha256Hex(token), accountId, now, now);
    st.run();
    return token;
}

void endAllSessions(Db &db, std::int64_t accountId) {
    Statement st(db, "DELETE FROM sessions WHERE account_id = ?");
    st.bind(1, accountId);
    st.run();
}

void setPassword(Db &db, std::int64_t accountId, const std::string &hash) {
    Statement st(db, "UPDATE accounts SET password_hash = ?, verified = 1 WHERE id = ?");
    st.bind(1, hash).bind(2, accountId);
    st.run();
}

void registerAccount(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    const Json body = parseObject(req);
    const std::string email = requireEmail(body);
    const std::string password = requireText(body, "password");
    if (!plausibleEmail(email)) fail(400, kBadEmail);
    checkNewPassword(password, "A senha");
    {
        // Refused before the slow hash, so a taken address costs nothing to ask about.
        std::lock_guard lock(ctx.dbMutex);
        if (findAccount(ctx.db, email)) fail(409, "Este e-mail já está cadastrado. Faça login.");
    }
    if (!ctx.passwordTriesByAddress.acquire(req.remote_addr, nowSeconds()))
        fail(429, kTooManyLogins);
    const std::string hash = hashPassword(password, ctx.hashIterations);

    std::lock_guard lock(ctx.dbMutex);
    // Also for an account still awaiting its code: re-registering must not let a stranger replace
    // the password of an address before its owner confirms it. Signing in sends a new code.
    if (findAccount(ctx.db, email)) fail(409, "Este e-mail já está cadastrado. Faça login.");
    Transaction tx(ctx.db);
    Statement st(
        ctx.db,
        "INSERT INTO accounts (email, password_hash, verified, created_at) VALUES (?, ?, 0, ?)");
    st.bind(1, email).bind(2, hash).bind(3, nowSeconds());
    st.run();
    const std::int64_t id = sqlite3_last_insert_rowid(ctx.db.handle());
    issueCode(ctx, id, email, "verify");
    tx.commit();
    sendJson(res, 200,
             Json{{"ok", true},
                  {"requiresVerification", true},
                  {"email", email},
                  {"message", "Enviamos um código de confirmação para o seu e-mail."}});
}

void verifyEmail(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    const Json body = parseObject(req);
    const std::string email = requireEmail(body);
    const std::string code = requireCode(body);
    std::lock_guard lock(ctx.dbMutex);
    const auto account = findAccount(ctx.db, email);
    if (!account) fail(400, kBadCode);
    if (account->verified) fail(409, kAlreadyVerified);
    Transaction tx(ctx.db);
    try {
        consumeCode(ctx.db, account->id, "verify", code);
    } catch (const HttpError &) {
        tx.commit(); // keeps the used-up attempt
        throw;
    }
    Statement st(ctx.db, "UPDATE accounts SET verified = 1 WHERE id = ?");
    st.bind(1, account->id);
    st.run();
    const std::string token = openSession(ctx.db, account->id);
    tx.commit();
    sendJson(res, 200, Json{{"ok", true}, {"token", token}, {"email", email}});
}

// The account an e-mail that asks for a code names; a 404 refusal when there is none.
AccountRow registeredAccount(ServerContext &ctx, const std::string &email) {
    auto account = findAccount(ctx.db, email);
    if (!account) fail(404, kNoAccount);
    return *account;
}

// A code sent on request, refused (429) while the account's codes are spaced or counted out.
void issueRequestedCode(ServerContext &ctx, std::int64_t accountId, const std::string &email,
                        const std::string &kind) {
    if (!mayIssueCode(ctx, accountId)) fail(429, kTooManyCodes);
    issueCode(ctx, accountId, email, kind);
}

void resendVerification(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    const Json body = parseObject(req);
    const std::string email = requireEmail(body);
    std::lock_guard lock(ctx.dbMutex);
    const AccountRow account = registeredAccount(ctx, email);
    if (account.verified) fail(409, kAlreadyVerified);
    issueRequestedCode(ctx, account.id, email, "verify");
    sendJson(res, 200,
             Json{{"ok", true}, {"message", "Enviamos um novo código para o seu e-mail."}});
}

void login(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    const Json body = parseObject(req);
    const std::string email = requireEmail(body);
    const std::string password = requireText(body, "password");
    const std::string &address = req.remote_addr;
    checkPasswordSize(password, "A senha");
    // Counted as a failure before the slow hash, which is what the guesser would otherwise
    // spend; a success takes its count back.
    const std::int64_t attemptAt = nowSeconds();
    const auto accountTry = ctx.loginFailuresByAccount.acquire(email, attemptAt);
    if (!accountTry) fail(429, kTooManyLogins);
    const auto addressTry = ctx.passwordTriesByAddress.acquire(address, attemptAt);
    if (!addressTry) {
        ctx.loginFailuresByAccount.release(email, *accountTry);
        fail(429, kTooManyLogins);
    }
    std::optional<AccountRow> account;
    {
        std::lock_guard lock(ctx.dbMutex);
        account = findAccount(ctx.db, email);
    }
    // The slow hash runs outside the lock; an unknown e-mail costs the same time as a known one.
    const bool matches =
        verifyPassword(password, account ? account->passwordHash : ctx.decoyHash) && account;
    if (!matches) fail(401, kWrongLogin);

    std::lock_guard lock(ctx.dbMutex);
    const auto current = findAccount(ctx.db, email);
    if (!current || current->id != account->id || current->passwordHash != account->passwordHash)
        fail(401, kWrongLogin);
    ctx.loginFailuresByAccount.forget(email);
    ctx.passwordTriesByAddress.release(address, *addressTry);
    if (!current->verified) {
        const bool sent = mayIssueCode(ctx, current->id);
        if (sent) issueCode(ctx, current->id, email, "verify");
        sendJson(res, 403,
                 Json{{"requiresVerification", true},
                      {"email", email},
                      {"error", sent ? "Confirme seu e-mail para entrar. Enviamos um novo código."
                                     : "Confirme seu e-mail para entrar com o código que "
                                       "enviamos."}});
        return;
    }
    const std::string token = openSession(ctx.db, current->id);
    sendJson(res, 200, Json{{"ok", true}, {"token", token}, {"email", email}});
}

void forgotPassword(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    const Json body = parseObject(req);
    const std::string email = requireEmail(body);
    std::lock_guard lock(ctx.dbMutex);
    issueRequestedCode(ctx, registeredAccount(ctx, email).id, email, "reset");
    sendJson(res, 200, Json{{"ok", true}, {"message", "Código enviado. Ele vale por 15 minutos."}});
}

void resetPassword(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    const Json body = parseObject(req);
    const std::string email = requireEmail(body);
    const std::string code = requireCode(body);
    const std::string password = requireText(body, "password");
    checkNewPassword(password, "A nova senha");
    const std::string &address = req.remote_addr;
    // Every attempt counts against the address's resets (wrong codes too: they are what the
    // limit is for), never against its logins.
    const auto attempt = ctx.resetTriesByAddress.acquire(address, nowSeconds());
    if (!attempt) fail(429, kTooManyResets);

    // The account and the code are checked before the slow hash, so a wrong guess costs nothing
    // to answer; the hash runs outside the lock.
    std::int64_t accountId = 0;
    std::string checkedCode;
    {
        std::lock_guard lock(ctx.dbMutex);
        const auto account = findAccount(ctx.db, email);
        if (!account) fail(400, kBadCode);
        accountId = account->id;
        checkedCode = checkCode(ctx.db, accountId, "reset", code);
    }
    const std::string hash = hashPassword(password, ctx.hashIterations);

    std::lock_guard lock(ctx.dbMutex);
    Transaction tx(ctx.db);
    if (!dropCode(ctx.db, accountId, "reset", checkedCode)) fail(400, kBadCode);
    // The code proves the mailbox, so the address counts as confirmed from now on.
    setPassword(ctx.db, accountId, hash);
    endAllSessions(ctx.db, accountId);
    tx.commit();
    ctx.resetTriesByAddress.release(address, *attempt);
    sendJson(
        res, 200,
        Json{{"ok", true}, {"message", "Senha alterada. As outras sessões foram desconectadas."}});
}

void changePassword(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    std::int64_t accountId = 0;
    std::string email;
    std::string storedHash;
    {
        std::lock_guard lock(ctx.dbMutex);
        accountId = requireAccount(ctx, req);
        Statement st(ctx.db, "SELECT email, password_hash FROM accounts WHERE id = ?");
        st.bind(1, accountId);
        if (!st.step()) fail(401, kSessionEnded);
        email = st.text(0);
        storedHash = st.text(1);
    }
    const Json body = parseObject(req);
    const std::string current = requireText(body, "currentPassword");
    const std::string next = requireText(body, "newPassword");
    checkPasswordSize(current, "A senha");
    checkNewPassword(next, "A nova senha");
    // A guess at the current password is a guess at the login's: it spends the account's
    // failed logins, counted before the slow hash as there, and a success gives them back.
    if (!ctx.loginFailuresByAccount.acquire(email, nowSeconds())) fail(429, kTooManyLogins);
    if (!verifyPassword(current, storedHash)) fail(403, "Senha atual incorreta.");
    ctx.loginFailuresByAccount.forget(email);
    const std::string hash = hashPassword(next, ctx.hashIterations);

    std::lock_guard lock(ctx.dbMutex);
    // The session may have ended while the hashes were computed.
    if (requireAccount(ctx, req) != accountId) fail(401, kSessionEnded);
    Transaction tx(ctx.db);
    setPassword(ctx.db, accountId, hash);
    endAllSessions(ctx.db, accountId);
    const std::string token = openSession(ctx.db, accountId);
    tx.commit();
    sendJson(res, 200,
             Json{{"ok", true},
                  {"token", token},
                  {"message", "Senha atualizada. As outras sessões foram desconectadas."}});
}

void deleteAccount(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    std::lock_guard lock(ctx.dbMutex);
    const std::int64_t accountId = requireAccount(ctx, req);
    Transaction tx(ctx.db);
    // Rows of games cascade to their statistics lines; everything else hangs off the account.
    Statement st(ctx.db, "DELETE FROM accounts WHERE id = ?");
    st.bind(1, accountId);
    st.run();
    tx.commit();
    sendJson(res, 200, Json{{"ok", true}, {"message", "Conta excluída."}});
}

void status(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    std::lock_guard lock(ctx.dbMutex);
    try {
        requireAccount(ctx, req);
    } catch (const HttpError &e) {
        sendJson(res, e.status, Json{{"valid", false}, {"error", e.what()}});
        return;
    }
    sendJson(res, 200, Json{{"valid", true}});
}

} // namespace

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t requireAccount(ServerContext &ctx, const httplib::Request &req) {
    const auto token = bearerToken(req);
    if (!token || token->empty()) fail(401, "Não autenticado. Faça login.");
    const std::string tokenHash = sha256Hex(*token);
    Statement st(ctx.db, "SELECT account_id, coalesce(last_used_at, created_at) FROM sessions "
                         "WHERE token_hash = ?");
    st.bind(1, tokenHash);
    if (!st.step()) fail(401, kSessionEnded);
    const std::int64_t accountId = st.integer(0), lastUsed = st.integer(1), now = nowSeconds();
    // A token left on a lost or sold machine should not open the account for ever.
    if (now - lastUsed >= kSessionIdleSeconds) {
        Statement drop(ctx.db, "DELETE FROM sessions WHERE token_hash = ?");
        drop.bind(1, tokenHash);
        drop.run();
        fail(401, kSessionEnded);
    }
    // Written at most once a minute: every request of a synchronisation passes here.
    if (now - lastUsed >= 60) {
        Statement touch(ctx.db, "UPDATE sessions SET last_used_at = ? WHERE token_hash = ?");
        touch.bind(1, now).bind(2, tokenHash);
        touch.run();
    }
    return accountId;
}

void registerAccountRoutes(httplib::Server &server, ServerContext &ctx) {
    server.Post("/auth/register", route(ctx, registerAccount));
    server.Post("/auth/verify-email", route(ctx, verifyEmail));
    server.Post("/auth/resend-verification", route(ctx, resendVerification));
    server.Post("/auth/login", route(ctx, login));
    server.Post("/auth/forgot-password", route(ctx, forgotPassword));
    server.Post("/auth/reset-password", route(ctx, resetPassword));
    server.Post("/api/account/password", route(ctx, changePassword));
    server.Delete("/api/account", route(ctx, deleteAccount));
    server.Get("/status", route(ctx, status));
}

} // namespace tessaly::server
