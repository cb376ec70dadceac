// tessaly-server: the account and data server the application talks to, run locally.
#include "context.h"
#include "crypto.h"

#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <pthread.h>
#include <thread>

namespace fs = std::filesystem;
using namespace tessaly::server;

namespace {

constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;

struct Options {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::string db;
    std::string updateDir;
    AccountLimits limits;
};

[[noreturn]] void usage(const std::string &problem) {
    if (!problem.empty()) std::cerr << "tessaly-server: " << problem << "\n";
    std::cerr << "usage: tessaly-server [--host ADDRESS] [--port N (0 = any free port)] [--db FILE]"
                 " [--update-dir DIR]\n"
                 "       [--code-interval SECONDS] [--codes-per-hour N] [--login-window SECONDS]\n"
                 "       [--login-failures-per-account N] [--password-tries-per-address N]\n"
                 "       [--reset-tries-per-address N]\n"
                 "       [--hash-iterations N (PBKDF2 rounds of new password hashes; default "
              << kDefaultHashIterations << ", lower only for tests)]\n";
    std::exit(2);
}

// A whole number from min to max, or the usage text.
std::int64_t numberOption(const std::string &name, const std::string &value, std::int64_t min,
                          std::int64_t max) {
    try {
        std::size_t used = 0;
        const long long n = std::stoll(value, &used);
        if (used != value.size() || n < min || n > max) throw std::out_of_range(value);
        return n;
    } catch (const std::exception &) {
        usage("invalid value " + value + " for " + name);
    }
}

Options parseOptions(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") usage("");
        if (i + 1 >= argc) usage("missing value for " + arg);
        const std::string value = argv[++i];
        if (arg == "--host") {
            o.host = value;
        } else if (arg == "--port") {
            try {
                std::size_t used = 0;
                o.port = std::stoi(value, &used);
                if (used != value.size() || o.port < 0 || o.port > 65535)
                    throw std::out_of_range(value);
            } catch (const std::exception &) {
                usage("invalid port " + value);
            }
        } else if (arg == "--db") {
            o.db = value;
        } else if (arg == "--update-dir") {
            o.updateDir = value;
        } else if (arg == "--code-interval") {
            o.limits.codeIntervalSeconds = numberOption(arg, value, 0, 86400);
        } else if (arg == "--codes-per-hour") {
            o.limits.codesPerHour = int(numberOption(arg, value, 1, 1000000));
        } else if (arg == "--login-window") {
            o.limits.loginWindowSeconds = numberOption(arg, value, 1, 7 * 86400);
        } else if (arg == "--login-failures-per-account") {
            o.limits.loginFailuresPerAccount = int(numberOption(arg, value, 1, 1000000));
        } else if (arg == "--password-tries-per-address") {
            o.limits.passwordTriesPerAddress = int(numberOption(arg, value, 1, 1000000));
        } else if (arg == "--reset-tries-per-address") {
            o.limits.resetTriesPerAddress = int(numberOption(arg, value, 1, 1000000));
        } else if (arg == "--hash-iterations") {
            o.limits.hashIterations = int(numberOption(arg, value, 1, 100000000));
        } else {
            usage("unknown option " + arg);
        }
    }
    return o;
}

fs::path defaultDatabase() {
    fs::path base;
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char *home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::current_path();
    return base / "tessaly" / "tessaly-server.sqlite";
}

std::string fileSha256(const fs::path &path, std::uint64_t &size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr);
    char buffer[64 * 1024];
    size = 0;
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        EVP_DigestUpdate(md.get(), buffer, std::size_t(in.gcount()));
        size += std::uint64_t(in.gcount());
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(md.get(), digest, &length);
    return toHex(std::string_view(reinterpret_cast<const char *>(digest), length));
}

// version.json holds "version", "notes" (a list or a text) and optionally "package", the zip's
// file name; without it the folder's only .zip file is the package.
UpdatePackage loadUpdate(const fs::path &dir) {
    std::ifstream in(dir / "version.json");
    if (!in) throw std::runtime_error("no version.json in " + dir.string());
    const Json meta = Json::parse(in, nullptr, false);
    if (!meta.is_object() || !meta.contains("version") || !meta["version"].is_string() ||
        meta["version"].get<std::string>().empty())
        throw std::runtime_error("version.json needs a non-empty \"version\" text");
    UpdatePackage u;
    u.version = meta["version"].get<std::string>();
    u.notes = meta.value("notes", Json::array());
    fs::path zip;
    if (meta.contains("package") && meta["package"].is_string()) {
        zip = dir / meta["package"].get<std::string>();
    } else {
        for (const auto &entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".zip") continue;
            if (!zip.empty())
                throw std::runtime_error("several .zip files; name one with \"package\"");
            zip = entry.path();
        }
        if (zip.empty()) throw std::runtime_error("no .zip package in " + dir.string());
    }
    u.filePath = zip.string();
    u.sha256 = fileSha256(zip, u.size);
    return u;
}

} // namespace

int main(int argc, char **argv) {
    const Options options = parseOptions(argc, argv);
#ifdef __GLIBC__
    // Bodies reach megabytes. After the first such block is freed, glibc raises its threshold
    // for mapping blocks of their own and keeps later big blocks in the heap of the thread that
    // served them, so the server's memory would grow with the largest bodies each of its threads
    // has seen. A fixed threshold hands every big block back to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif

    // Signals are taken by one waiting thread, so stopping runs outside a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<ServerContext> ctx;
    try {
        std::optional<UpdatePackage> update;
        if (!options.updateDir.empty()) update = loadUpdate(options.updateDir);
        const fs::path db = options.db.empty() ? defaultDatabase() : fs::path(options.db);
        if (db.has_parent_path()) fs::create_directories(db.parent_path());
        ctx = std::make_unique<ServerContext>(db.string(), std::move(update), options.limits);
    } catch (const std::exception &e) {
        std::cerr << "tessaly-server: " << e.what() << std::endl;
        return 1;
    }

    httplib::Server server;
    server.set_payload_max_length(kMaxBodyBytes);
    // Idle connections are held this long; it also bounds how long a stop waits for them.
    server.set_keep_alive_timeout(2);
    // The library writes an answer's headers and its body apart; without no-delay the body of
    // every answer on a kept-alive connection waits for the client's delayed acknowledgement
    // (tens of milliseconds). The library sets it on the listening socket, and Linux gives it to
    // every connection accepted there. The macro the library reads for this default is compiled
    // into the library, so it is asked for here.
    server.set_tcp_nodelay(true);
    server.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (!res.body.empty()) return;
        switch (res.status) {
        case 404:
            sendError(res, 404, "Endereço não encontrado.");
            break;
        case 413:
            sendError(res, 413, kRequestTooLarge);
            break;
        default:
            sendError(res, res.status, "Requisição inválida.");
            break;
        }
    });
    registerAccountRoutes(server, *ctx);
    registerDataRoutes(server, *ctx);
    registerTrainingRoutes(server, *ctx);
    registerAppRoutes(server, *ctx);

    const int port = options.port == 0
                         ? server.bind_to_any_port(options.host)
                         : (server.bind_to_port(options.host, options.port) ? options.port : -1);
    if (port <= 0) {
        std::cerr << "tessaly-server: cannot listen on " << options.host << ":" << options.port
                  << std::endl;
        return 1;
    }

    std::atomic<bool> listenEnded{false};
    std::thread stopper([&server, &stopSignals, &listenEnded] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // stop() does nothing until the accept loop runs; a signal that comes right after
        // start-up must still end the server.
        while (!server.is_running() && !listenEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.stop();
    });

    ctx->log("listening on http://" + options.host + ":" + std::to_string(port));
    const bool ok = server.listen_after_bind();
    listenEnded = true;
    // Wakes the waiting thread when the server ended on its own.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return ok ? 0 : 1;
}
