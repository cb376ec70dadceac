// Health, session-free version check, and the update package itself.
#include "context.h"

#include <fstream>
#include <memory>

namespace tessaly::server {

namespace {

constexpr const char *kPackagePath = "/app/update/package.zip";

// The address the client used to reach us, so the package link works from where it asked.
std::string baseAddress(const httplib::Request &req) {
    // The Host header is used only when it is non-empty, at most 255 characters and made up solely
    // of ASCII letters, digits and the characters . - : [ ]. Any other Host falls back to the
    // local address and port the connection arrived on.
    const std::string host = req.get_header_value("Host");
    const bool plain = !host.empty() && host.size() <= 255 &&
                       host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789.-:[]") == std::string::npos;
    return "http://" + (plain ? host : req.local_addr + ":" + std::to_string(req.local_port));
}

void version(ServerContext &ctx, const httplib::Request &req, httplib::Response &res) {
    // With no update package loaded, the answer is an empty JSON object with status 200, not an
    // error.
    if (!ctx.update) {
        sendJson(res, 200, Json::object());
        return;
    }
    const UpdatePackage &u = *ctx.update;
    const Json entry{{"version", u.version},
                     {"url", baseAddress(req) + kPackagePath},
                     {"notes", u.notes},
                     {"sha256", u.sha256},
                     {"size", u.size}};
    // The same entry is sent under both platform keys. Its url points at the package route that
    // registerAppRoutes binds to kPackagePath.
    sendJson(res, 200, Json{{"windows", entry}, {"linux", entry}});
}

void package(ServerContext &ctx, const httplib::Request &, httplib::Response &res) {
    if (!ctx.update) fail(404, "Nenhuma atualização disponível.");
    // The stream is held by a shared_ptr so that it outlives this handler and stays usable in
    // every later call of the provider lambda that captures it.
    auto file = std::make_shared<std::ifstream>(ctx.update->filePath, std::ios::binary);
    if (!*file) fail(404, "Nenhuma atualização disponível.");
    // The advertised length comes from ctx.update->size, not from the file on disk.
    res.set_content_provider(
        std::size_t(ctx.update->size), "application/zip",
        [file](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
            char buffer[64 * 1024];
            // Each call seeks to the requested offset and reads at most 64 KiB, so the provider is
            // called repeatedly until the advertised length is sent.
            file->seekg(std::streamoff(offset));
            const std::size_t want = std::min(length, sizeof buffer);
            file->read(buffer, std::streamsize(want));
            const auto got = std::size_t(file->gcount());
            // A read that yields zero bytes, at end of file or on a failed read, returns false and
            // ends the transfer.
            if (got == 0) return false;
            return sink.write(buffer, got);
        });
}

} // namespace

void registerAppRoutes(httplib::Server &server, ServerContext &ctx) {
    server.Get("/health", [](const httplib::Request &, httplib::Response &res) {
        sendJson(res, 200, Json{{"ok", true}});
    });
    server.Get("/app/version", route(ctx, version));
    // This registers the same path that version() puts into its url.
    server.Get(kPackagePath, route(ctx, package));
}

} // namespace tessaly::server
