#pragma once

// The JSON view (domain/json_view.h) over simdjson's document, for the data file: the
// file is read straight into the records without building nlohmann's document.
#include "domain/json_view.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaly {

// Makes the parser refuse texts nested deeper than `depth` levels, so that whatever it takes
// nests no deeper than the reading allows (simdjson counts an empty innermost array or object
// one level short, which keeps what it takes within the bound). The parser keeps the bound
// when it later grows for a longer text. A failed allocation shows in the parse that follows.
inline void limitNesting(simdjson::dom::parser &parser, size_t capacity, size_t depth) {
    [[maybe_unused]] const auto error = parser.allocate(std::max<size_t>(capacity, 1), depth);
}

class SimdJsonRef {
public:
    explicit SimdJsonRef(simdjson::dom::element value) : m_value(value) {}

    bool isNull() const { return m_value.type() == simdjson::dom::element_type::NULL_VALUE; }
    bool isBool() const { return m_value.type() == simdjson::dom::element_type::BOOL; }
    bool isString() const { return m_value.type() == simdjson::dom::element_type::STRING; }
    bool isObject() const { return m_value.type() == simdjson::dom::element_type::OBJECT; }
    bool isArray() const { return m_value.type() == simdjson::dom::element_type::ARRAY; }
    bool isInteger() const {
        const auto t = m_value.type();
        return t == simdjson::dom::element_type::INT64 || t == simdjson::dom::element_type::UINT64;
    }
    bool isFloat() const { return m_value.type() == simdjson::dom::element_type::DOUBLE; }
    bool isNumber() const { return isInteger() || isFloat(); }
    // nlohmann reads every non-negative integer as unsigned.
    bool isUnsigned() const {
        const auto t = m_value.type();
        if (t == simdjson::dom::element_type::UINT64) return true;
        return t == simdjson::dom::element_type::INT64 && int64_t(m_value) >= 0;
    }

    bool boolValue() const { return bool(m_value); }
    qint64 intValue() const {
        if (m_value.type() == simdjson::dom::element_type::UINT64) return qint64(uint64_t(m_value));
        return qint64(int64_t(m_value));
    }
    double doubleValue() const {
        switch (m_value.type()) {
        case simdjson::dom::element_type::INT64:
            return double(int64_t(m_value));
        case simdjson::dom::element_type::UINT64:
            return double(uint64_t(m_value));
        default:
            return double(m_value);
        }
    }
    quint64 unsignedValue() const {
        if (m_value.type() == simdjson::dom::element_type::UINT64) return uint64_t(m_value);
        return quint64(int64_t(m_value));
    }
    std::string_view text() const { return std::string_view(m_value); }

    std::optional<SimdJsonRef> member(std::string_view key) const {
        // nlohmann keeps the last of repeated keys, so the whole object is looked through.
        std::optional<SimdJsonRef> found;
        for (const auto field : simdjson::dom::object(m_value))
            if (field.key.size() == key.size() &&
                std::memcmp(field.key.data(), key.data(), key.size()) == 0)
                found = SimdJsonRef(field.value);
        return found;
    }

    template <typename F>
    void forEachElement(F &&f) const {
        for (const simdjson::dom::element element : simdjson::dom::array(m_value))
            f(SimdJsonRef(element));
    }

    template <typename F>
    void forEachMember(F &&f) const {
        const simdjson::dom::object object(m_value);
        if (!hasRepeatedKey(object)) {
            for (const auto field : object) f(field.key, SimdJsonRef(field.value));
            return;
        }
        // As nlohmann reads it: a repeated key at its first place, with its last value.
        std::vector<std::pair<std::string_view, simdjson::dom::element>> fields;
        std::unordered_map<std::string_view, size_t> placeOf;
        for (const auto field : object) {
            const auto [it, added] = placeOf.emplace(field.key, fields.size());
            if (added)
                fields.emplace_back(field.key, field.value);
            else
                fields[it->second].second = field.value;
        }
        for (const auto &[key, value] : fields) f(key, SimdJsonRef(value));
    }

    template <typename F>
    bool everyKey(F &&f) const {
        size_t place = 0;
        for (const auto field : simdjson::dom::object(m_value))
            if (!f(place++, field.key)) return false;
        return true;
    }

    Json toJson() const { return toJson(m_value); }

private:
    static bool hasRepeatedKey(const simdjson::dom::object &object) {
        const size_t n = object.size();
        if (n < 2) return false;
        if (n <= 16) {
            std::string_view keys[16];
            size_t count = 0;
            for (const auto field : object) {
                for (size_t i = 0; i < count; ++i)
                    if (keys[i] == field.key) return true;
                keys[count++] = field.key;
            }
            return false;
        }
        std::unordered_map<std::string_view, bool> seen;
        seen.reserve(n);
        for (const auto field : object)
            if (!seen.emplace(field.key, true).second) return true;
        return false;
    }

    // The value as nlohmann would hold it after parsing the same text.
    static Json toJson(simdjson::dom::element v) {
        using T = simdjson::dom::element_type;
        switch (v.type()) {
        case T::NULL_VALUE:
            return Json(nullptr);
        case T::BOOL:
            return Json(bool(v));
        case T::STRING:
            return Json(std::string(std::string_view(v)));
        case T::INT64: {
            const int64_t i = int64_t(v);
            if (i >= 0) return Json(uint64_t(i));
            return Json(i);
        }
        case T::UINT64:
            return Json(uint64_t(v));
        case T::DOUBLE:
            return Json(double(v));
        case T::ARRAY: {
            Json out = Json::array();
            for (const simdjson::dom::element e : simdjson::dom::array(v)) out.push_back(toJson(e));
            return out;
        }
        case T::OBJECT: {
            Json out = Json::object();
            // operator[] keeps a repeated key at its first place and takes its last value.
            for (const auto field : simdjson::dom::object(v))
                out[std::string(field.key)] = toJson(field.value);
            return out;
        }
        }
        return Json(nullptr);
    }

    simdjson::dom::element m_value;
};

} // namespace tessaly

namespace tessaly {

// Raised when the data file's text cannot be read in batches; the caller reads it whole.
// Not a std::exception: the record readers' catch of a damaged record must not take it.
struct DataFileNotBatchable {};

// The data file read in batches: the top object is split into its members, and each long
// top-level list is parsed a few hundred kilobytes at a time by a parser that keeps its
// memory. A whole-document parse writes tens of megabytes of fresh parser memory, which the
// system hands over page by page at a cost above that of the parse itself.
//
// Every member the rules read is parsed (and so checked) as it is read; validateRest()
// parses the others, so that a text is accepted only when it is valid JSON throughout.
class DataFileRef {
public:
    class Root;

    explicit DataFileRef(SimdJsonRef dom, std::shared_ptr<simdjson::dom::parser> keep = {})
        : m_dom(dom), m_keep(std::move(keep)) {}
    static DataFileRef ofRoot(Root &root) {
        DataFileRef r;
        r.m_root = &root;
        return r;
    }

    bool isNull() const { return m_dom && m_dom->isNull(); }
    bool isBool() const { return m_dom && m_dom->isBool(); }
    bool isString() const { return m_dom && m_dom->isString(); }
    bool isObject() const { return m_dom ? m_dom->isObject() : !m_list; }
    bool isArray() const { return m_dom ? m_dom->isArray() : bool(m_list); }
    bool isNumber() const { return m_dom && m_dom->isNumber(); }
    bool isInteger() const { return m_dom && m_dom->isInteger(); }
    bool isFloat() const { return m_dom && m_dom->isFloat(); }
    bool isUnsigned() const { return m_dom && m_dom->isUnsigned(); }
    bool boolValue() const { return m_dom->boolValue(); }
    qint64 intValue() const { return m_dom->intValue(); }
    double doubleValue() const { return m_dom->doubleValue(); }
    quint64 unsignedValue() const { return m_dom->unsignedValue(); }
    std::string_view text() const { return m_dom->text(); }

    std::optional<DataFileRef> member(std::string_view key) const;
    template <typename F>
    void forEachElement(F &&f) const;
    template <typename F>
    void forEachMember(F &&f) const {
        // The reading never walks the top object; it is parsed whole for that.
        const DataFileRef whole = m_dom ? *this : parsedWhole();
        whole.m_dom->forEachMember([&](std::string_view key, SimdJsonRef value) {
            f(key, DataFileRef(value, whole.m_keep));
        });
    }
    template <typename F>
    bool everyKey(F &&f) const {
        if (m_dom) return m_dom->everyKey(f);
        size_t place = 0;
        bool all = true;
        forEachKey([&](std::string_view key) { all = all && f(place++, key); });
        return all;
    }
    Json toJson() const { return m_dom ? m_dom->toJson() : parsedWhole().toJson(); }
    // The keys of an object; the top object's without parsing its values.
    template <typename F>
    void forEachKey(F &&f) const;

private:
    DataFileRef() = default;
    DataFileRef parsedWhole() const;

    std::optional<SimdJsonRef> m_dom;
    std::shared_ptr<simdjson::dom::parser> m_keep;
    Root *m_root = nullptr;
    // For a top-level list: its place among the top object's members.
    std::optional<size_t> m_list;
};

class DataFileRef::Root {
public:
    // Splits the text's top object; throws DataFileNotBatchable when it cannot.
    Root(const char *text, size_t size);
    Root(const Root &) = delete;
    Root &operator=(const Root &) = delete;

    // Parses the members the rules did not read; throws DataFileNotBatchable on bad JSON.
    void validateRest();

private:
    friend class DataFileRef;

    struct Member {
        std::string_view key;
        std::string_view value;
        bool checked = false;
    };

    // The value parsed on its own, with the parser that holds it. A member's value sits one
    // level inside the top object, so it may nest one level less than the whole text.
    static DataFileRef parseAlone(std::string_view value, size_t maxDepth = kMaxJsonDepth - 1);
    // The list's elements in groups of whole elements: [first element's start, last's end).
    static std::vector<std::pair<const char *, const char *>> batches(std::string_view list);

    std::string_view m_text;
    std::vector<Member> m_members;
    simdjson::dom::parser m_batchParser;
    std::string m_batch;
};

template <typename F>
void DataFileRef::forEachKey(F &&f) const {
    if (m_dom) {
        m_dom->forEachMember([&](std::string_view key, SimdJsonRef) { f(key); });
        return;
    }
    for (const Root::Member &m : m_root->m_members) f(m.key);
}

template <typename F>
void DataFileRef::forEachElement(F &&f) const {
    if (m_dom) {
        m_dom->forEachElement([&](SimdJsonRef element) { f(DataFileRef(element, m_keep)); });
        return;
    }
    Root &root = *m_root;
    Root::Member &member = root.m_members[*m_list];
    for (const auto &[from, to] : Root::batches(member.value)) {
        root.m_batch.assign("[");
        root.m_batch.append(from, size_t(to - from));
        root.m_batch.push_back(']');
        const size_t length = root.m_batch.size();
        root.m_batch.append(simdjson::SIMDJSON_PADDING, ' ');
        simdjson::dom::element parsed;
        if (root.m_batchParser.parse(root.m_batch.data(), length, false).get(parsed))
            throw DataFileNotBatchable{};
        // The elements live until the next batch is parsed: each is read before that.
        for (const simdjson::dom::element element : simdjson::dom::array(parsed))
            f(DataFileRef(SimdJsonRef(element)));
    }
    member.checked = true;
}

} // namespace tessaly
