#include "core/app_state/simdjson_view.h"

#include <cstring>

namespace tessaly {
namespace {

// Elements are gathered into batches of about this many bytes: large enough that a parse
// call costs little per record, small enough that the parser's memory stays in the cache.
constexpr size_t kBatchBytes = size_t(256) << 10;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char *skipSpace(const char *p, const char *end) {
    while (p < end && isSpace(*p)) ++p;
    return p;
}

[[noreturn]] void notBatchable() { throw DataFileNotBatchable{}; }

// The end of the string that starts at p (on its opening quote), past the closing quote.
const char *skipString(const char *p, const char *end) {
    ++p;
    while (true) {
        const void *quote = std::memchr(p, '"', size_t(end - p));
        if (quote == nullptr) notBatchable();
        const char *q = static_cast<const char *>(quote);
        size_t backslashes = 0;
        for (const char *b = q; b > p && b[-1] == '\\'; --b) ++backslashes;
        p = q + 1;
        if (backslashes % 2 == 0) return p;
    }
}

// The end of the value that starts at p. Only the nesting is followed here: the value's
// text is checked by the parse it is later handed to.
const char *skipValue(const char *p, const char *end) {
    if (p >= end) notBatchable();
    if (*p == '"') return skipString(p, end);
    if (*p == '{' || *p == '[') {
        size_t depth = 0;
        while (p < end) {
            const char c = *p;
            if (c == '"') {
                p = skipString(p, end);
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') {
                if (--depth == 0) return p + 1;
            }
            ++p;
        }
        notBatchable();
    }
    const char *start = p;
    while (p < end && !isSpace(*p) && *p != ',' && *p != '}' && *p != ']') ++p;
    if (p == start) notBatchable();
    return p;
}

} // namespace

DataFileRef::Root::Root(const char *text, size_t size) : m_text(text, size) {
    // A batch is a list's elements in a list of its own, as deep as the list in the file.
    limitNesting(m_batchParser, kBatchBytes, kMaxJsonDepth - 1);
    const char *end = text + size;
    const char *p = skipSpace(text, end);
    if (p == end || *p != '{') notBatchable();
    p = skipSpace(p + 1, end);
    if (p < end && *p == '}') {
        ++p;
    } else {
        while (true) {
            if (p == end || *p != '"') notBatchable();
            const char *keyEnd = skipString(p, end);
            const std::string_view key(p + 1, size_t(keyEnd - p - 2));
            // Keys with escapes or control characters are left to the whole-text reading.
            for (const char c : key)
                if (c == '\\' || static_cast<unsigned char>(c) < 0x20) notBatchable();
            p = skipSpace(keyEnd, end);
            if (p == end || *p != ':') notBatchable();
            p = skipSpace(p + 1, end);
            const char *valueEnd = skipValue(p, end);
            m_members.push_back(Member{key, std::string_view(p, size_t(valueEnd - p))});
            p = skipSpace(valueEnd, end);
            if (p < end && *p == ',') {
                p = skipSpace(p + 1, end);
                continue;
            }
            if (p < end && *p == '}') {
                ++p;
                break;
            }
            notBatchable();
        }
    }
    if (skipSpace(p, end) != end) notBatchable();
    // Keys are checked here, where they are not parsed: valid UTF-8 (the values' text is
    // checked by their parse).
    for (const Member &m : m_members)
        if (!simdjson::validate_utf8(m.key.data(), m.key.size())) notBatchable();
}

std::vector<std::pair<const char *, const char *>>
DataFileRef::Root::batches(std::string_view list) {
    std::vector<std::pair<const char *, const char *>> out;
    const char *end = list.data() + list.size();
    if (list.size() < 2 || list.back() != ']') notBatchable();
    const char *inner = end - 1;
    const char *p = skipSpace(list.data() + 1, inner);
    if (p == inner) return out;
    const char *batchStart = p;
    while (true) {
        const char *elementEnd = skipValue(p, inner);
        p = skipSpace(elementEnd, inner);
        if (p == inner) {
            out.emplace_back(batchStart, elementEnd);
            return out;
        }
        if (*p != ',') notBatchable();
        if (size_t(elementEnd - batchStart) >= kBatchBytes) {
            out.emplace_back(batchStart, elementEnd);
            batchStart = skipSpace(p + 1, inner);
            p = batchStart;
        } else {
            p = skipSpace(p + 1, inner);
        }
        if (p == inner) notBatchable(); // a comma before the closing bracket
    }
}

DataFileRef DataFileRef::Root::parseAlone(std::string_view value, size_t maxDepth) {
    auto parser = std::make_shared<simdjson::dom::parser>();
    limitNesting(*parser, value.size(), maxDepth);
    simdjson::dom::element parsed;
    if (parser->parse(value.data(), value.size(), true).get(parsed)) notBatchable();
    return DataFileRef(SimdJsonRef(parsed), std::move(parser));
}

std::optional<DataFileRef> DataFileRef::member(std::string_view key) const {
    if (m_dom) {
        const auto found = m_dom->member(key);
        if (!found) return std::nullopt;
        return DataFileRef(*found, m_keep);
    }
    // The last of repeated keys, as nlohmann keeps it; the others are checked at the end.
    std::optional<size_t> at;
    for (size_t i = 0; i < m_root->m_members.size(); ++i)
        if (m_root->m_members[i].key == key) at = i;
    if (!at) return std::nullopt;
    Root::Member &m = m_root->m_members[*at];
    if (m.value.front() == '[') {
        DataFileRef list;
        list.m_root = m_root;
        list.m_list = *at;
        return list;
    }
    DataFileRef parsed = Root::parseAlone(m.value);
    m.checked = true;
    return parsed;
}

DataFileRef DataFileRef::parsedWhole() const {
    if (m_list) return Root::parseAlone(m_root->m_members[*m_list].value);
    return Root::parseAlone(m_root->m_text, kMaxJsonDepth);
}

void DataFileRef::Root::validateRest() {
    for (Member &m : m_members) {
        if (m.checked) continue;
        parseAlone(m.value);
        m.checked = true;
    }
}

} // namespace tessaly
