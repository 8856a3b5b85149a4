#include "base/json.hpp"

#include <exception>
#include <string>
#include <vector>

namespace marlowen {
namespace {

// Builds the document from the library's SAX events so that depth and duplicate members can be
// refused while reading, before a deep or hostile document is ever materialised.
class DocumentBuilder {
  public:
    explicit DocumentBuilder(DuplicateMembers duplicates) : m_duplicates(duplicates) {}

    Json take() { return std::move(m_root); }

    bool null() { return put(Json(nullptr)) != nullptr; }
    bool boolean(bool value) { return put(Json(value)) != nullptr; }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)) != nullptr; }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)) != nullptr; }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        return put(Json(value)) != nullptr;
    }
    bool string(Json::string_t& value) { return put(Json(std::move(value))) != nullptr; }
    bool binary(Json::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name) {
        Json& object = *m_open.back();
        if (m_duplicates == DuplicateMembers::Reject && object.contains(name)) {
            m_fault = "member \"" + name + "\" given twice";
            return false;
        }
        m_key = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        m_fault = error.what();
        return false;
    }

    const std::string& fault() const { return m_fault; }

  private:
    bool open(Json container) {
        if (m_open.size() >= kMaxJsonDepth) {
            m_fault = "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
            return false;
        }
        Json* placed = put(std::move(container));
        if (placed == nullptr) return false;
        m_open.push_back(placed);
        return true;
    }

    bool close() {
        m_open.pop_back();
        return true;
    }

    // Pointers into an enclosing container stay valid: only the innermost open container grows.
    Json* put(Json value) {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json& parent = *m_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json& slot = parent[m_key];
        slot = std::move(value);
        return &slot;
    }

    DuplicateMembers m_duplicates;
    Json m_root;
    std::vector<Json*> m_open;
    std::string m_key;
    std::string m_fault;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::expected<Json, std::string> parse_json_described(std::string_view bytes,
                                                      DuplicateMembers duplicates) {
    // The library would skip a byte-order mark silently; the files must not carry one.
    if (bytes.starts_with(kByteOrderMark)) return std::unexpected(std::string("byte-order mark"));
    // The library's lexer takes a NUL byte for the end of input, which would let anything
    // follow it. A raw NUL is never valid JSON: not white space, and escaped inside strings.
    if (bytes.find('\0') != std::string_view::npos) {
        return std::unexpected(std::string("NUL byte"));
    }
    try {
        DocumentBuilder builder(duplicates);
        if (!Json::sax_parse(bytes.begin(), bytes.end(), &builder, Json::input_format_t::json,
                             true)) {
            return std::unexpected(builder.fault().empty() ? std::string("invalid JSON")
                                                           : builder.fault());
        }
        return builder.take();
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
}

std::optional<Json> parse_json(std::string_view bytes, DuplicateMembers duplicates) {
    auto value = parse_json_described(bytes, duplicates);
    if (!value) return std::nullopt;
    return std::move(*value);
}

// Invalid UTF-8 can only enter through strings built in C++; it is replaced rather than thrown,
// so that writing never fails.
std::string to_pretty_json(const Json& value) {
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string to_compact_json(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string to_compact_json(const OrderedJson& value) {
    return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace marlowen
