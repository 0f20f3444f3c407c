#include "cli/StrictJson.h"

#include "cli/JsonScanner.h"
#include "cli/LoadedSave.h"
#include "fileio/FileRead.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

namespace karben::cli {

namespace {

// Walks the text as the parser reads it and keeps how far it got, so that a
// refused key can be placed by line and column.
class CountingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* at, const char* begin, std::size_t* reached)
        : m_at(at), m_begin(begin), m_reached(reached)
    {}
    reference operator*() const { return *m_at; }
    CountingIterator& operator++()
    {
        ++m_at;
        if (m_reached != nullptr) {
            *m_reached = static_cast<std::size_t>(m_at - m_begin);
        }
        return *this;
    }
    CountingIterator operator++(int)
    {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return m_at == other.m_at; }
    bool operator!=(const CountingIterator& other) const { return m_at != other.m_at; }

private:
    const char* m_at = nullptr;
    const char* m_begin = nullptr;
    // Shared by every copy of the iterator, so the count reaches the caller although the parser
    // takes its iterators by value. Null in the end iterator and in a default one, which count
    // nothing.
    std::size_t* m_reached = nullptr;
};

// Line and column (both from 1) of the byte at `offset`.
std::string place(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    std::size_t column = 1;
    // Columns count bytes, so one Hangul syllable in UTF-8 moves the column by 3. An offset past
    // the end gives the place just after the last byte.
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// Where the key that ends just before `end` starts (its opening quote).
std::size_t keyStart(std::string_view text, std::size_t end)
{
    if (end < 2 || end > text.size()) {
        return end;
    }
    for (std::size_t i = end - 1; i-- > 0;) {
        if (text[i] == '"') {
            // A quote after an odd number of backslashes is escaped and belongs to the key; after
            // an even number, none included, it is the opening one.
            std::size_t slashes = 0;
            while (i >= slashes + 1 && text[i - slashes - 1] == '\\') {
                ++slashes;
            }
            if (slashes % 2 == 0) {
                return i;
            }
        }
    }
    return end;
}

// Builds the document from the parser's events, with one hash set of keys
// per open object: a duplicate costs the same at any size.
class StrictBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    StrictBuilder(const std::size_t& reached, const StreamedArray* streamed) : m_reached(reached), m_streamed(streamed)
    {}

    bool null()
    {
        if (m_flat) {
            flatValue().type = Json::value_t::null;
            return true;
        }
        return take(Json(nullptr));
    }
    bool boolean(bool value)
    {
        if (m_flat) {
            FlatValue& flat = flatValue();
            flat.type = Json::value_t::boolean;
            flat.boolean = value;
            return true;
        }
        return take(Json(value));
    }
    bool number_integer(number_integer_t value)
    {
        if (m_flat) {
            FlatValue& flat = flatValue();
            flat.type = Json::value_t::number_integer;
            flat.integer = value;
            return true;
        }
        return take(Json(value));
    }
    bool number_unsigned(number_unsigned_t value)
    {
        if (m_flat) {
            FlatValue& flat = flatValue();
            flat.type = Json::value_t::number_unsigned;
            flat.unsignedInteger = value;
            return true;
        }
        return take(Json(value));
    }
    bool number_float(number_float_t value, const string_t&)
    {
        if (m_flat) {
            FlatValue& flat = flatValue();
            flat.type = Json::value_t::number_float;
            flat.number = value;
            return true;
        }
        return take(Json(value));
    }
    bool string(string_t& value)
    {
        if (m_flat) {
            FlatValue& flat = flatValue();
            flat.type = Json::value_t::string;
            flat.text.swap(value);
            return true;
        }
        return take(Json(std::move(value)));
    }
    bool binary(binary_t& value)
    {
        unflatten();
        return take(Json::binary(std::move(value)));
    }
    bool start_object(std::size_t)
    {
        if (!m_flat && streaming() && m_streamed->flat) {
            // An element: held flat until a member turns out to be a container.
            m_flat = true;
            m_flatCount = 0;
            m_flatKeys.reset();
            return true;
        }
        unflatten();
        m_keys.emplace_back();
        return open(Json::object());
    }
    bool key(string_t& key)
    {
        if (m_flat) {
            if (!newFlatKey(key)) {
                duplicate = key;
                duplicateEnd = m_reached;
                return false;
            }
            if (m_flatCount == m_flatMembers.size()) {
                m_flatMembers.emplace_back();
            }
            m_flatMembers[m_flatCount].first.swap(key);
            return true;
        }
        if (!newKey(key)) {
            duplicate = key;
            duplicateEnd = m_reached;
            return false;
        }
        m_key = std::move(key);
        return true;
    }
    bool end_object()
    {
        if (m_flat) {
            m_flat = false;
            m_streamed->flat(m_index++, std::span(m_flatMembers.data(), m_flatCount));
            return true;
        }
        m_keys.pop_back();
        close();
        return true;
    }
    bool start_array(std::size_t)
    {
        unflatten();
        return open(Json::array());
    }
    bool end_array()
    {
        close();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error)
    {
        errorAt = position;
        errorText = error.what();
        return false;
    }

    Json root;
    std::optional<std::string> duplicate;
    std::size_t duplicateEnd = 0;
    bool tooDeep = false;
    std::size_t tooDeepEnd = 0;
    std::optional<std::size_t> errorAt;
    std::string errorText;

private:
    // A scalar: kept, or handed over as an element of the streamed array.
    bool take(Json value)
    {
        (void)put(std::move(value));
        return true;
    }
    // Where a new value goes (nothing for a scalar handed over); a pointer into its parent stays valid, since
    // nothing is added to the parent while the value is open.
    Json* put(Json value)
    {
        if (m_open.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& parent = *m_open.back();
        if (parent.is_array()) {
            if (streaming() && !value.is_structured()) {
                m_streamed->element(m_index++, std::move(value));
                return nullptr;
            }
            parent.get_ref<Json::array_t&>().push_back(std::move(value));
            return &parent.get_ref<Json::array_t&>().back();
        }
        // The key is known to be new: appended without the map's own search.
        auto& members = static_cast<Json::object_t::Container&>(parent.get_ref<Json::object_t&>());
        // Its keys are const, so a growing object copies its members: room
        // for a patch operation or an item from the start.
        if (members.empty()) {
            members.reserve(4);
        }
        members.emplace_back(std::move(m_key), std::move(value));
        return &members.back().second;
    }
    bool open(Json container)
    {
        if (m_open.size() >= kMaxJsonDepth) {
            tooDeepEnd = m_reached;
            tooDeep = true;
            return false;
        }
        const bool streamed = m_streamed != nullptr && !m_streamAt && container.is_array() &&
            (m_streamed->key.empty() ? m_open.empty()
                                     : m_open.size() == 1 && m_open[0]->is_object() && m_key == m_streamed->key);
        m_open.push_back(put(std::move(container)));
        if (streamed) {
            m_streamAt = m_open.size() - 1;
        }
        return true;
    }
    // The value of the member whose key was just read, in a flat element.
    FlatValue& flatValue() { return m_flatMembers[m_flatCount++].second; }

    bool newFlatKey(const std::string& key)
    {
        if (m_flatKeys) {
            return m_flatKeys->insert(key).second;
        }
        const auto members = std::span(m_flatMembers.data(), m_flatCount);
        constexpr std::size_t kSearched = 8;
        if (members.size() < kSearched) {
            return std::none_of(members.begin(), members.end(),
                                [&](const FlatMember& member) { return member.first == key; });
        }
        m_flatKeys = std::make_unique<std::unordered_set<std::string>>();
        for (const FlatMember& member : members) {
            m_flatKeys->insert(member.first);
        }
        return m_flatKeys->insert(key).second;
    }

    // A member of the flat element is a container: the element becomes an
    // object of the document, as if it had been one from its start, and the
    // key just read is the one the container goes under.
    void unflatten()
    {
        if (!m_flat) {
            return;
        }
        m_flat = false;
        m_keys.emplace_back();
        (void)open(Json::object());
        auto& members = static_cast<Json::object_t::Container&>(m_open.back()->get_ref<Json::object_t&>());
        members.reserve(m_flatCount + 1);
        for (std::size_t i = 0; i < m_flatCount; ++i) {
            members.emplace_back(std::move(m_flatMembers[i].first), std::move(m_flatMembers[i].second).json());
        }
        m_key = std::move(m_flatMembers[m_flatCount].first);
    }

    // Whether the innermost open object has no member `key` yet. A small
    // object (a patch operation, an item) is searched; a larger one keeps a
    // hash set of its keys, so that a duplicate costs the same at any size.
    bool newKey(const std::string& key)
    {
        std::unique_ptr<std::unordered_set<std::string>>& keys = m_keys.back();
        if (keys) {
            return keys->insert(key).second;
        }
        const auto& members = static_cast<const Json::object_t::Container&>(m_open.back()->get_ref<Json::object_t&>());
        constexpr std::size_t kSearched = 8;
        if (members.size() < kSearched) {
            return std::none_of(members.begin(), members.end(),
                                [&](const auto& member) { return member.first == key; });
        }
        keys = std::make_unique<std::unordered_set<std::string>>();
        for (const auto& member : members) {
            keys->insert(member.first);
        }
        return keys->insert(key).second;
    }
    // Whether the innermost open container is the streamed array.
    [[nodiscard]] bool streaming() const { return m_streamAt && *m_streamAt + 1 == m_open.size(); }
    void close()
    {
        m_open.pop_back();
        if (m_streamAt && m_open.size() == *m_streamAt) {
            m_streamAt.reset(); // the streamed array itself
        } else if (streaming()) {
            // An element of the streamed array is complete: handed over, not kept.
            auto& elements = m_open.back()->get_ref<Json::array_t&>();
            Json element = std::move(elements.back());
            elements.pop_back();
            m_streamed->element(m_index++, std::move(element));
        }
    }

    const std::size_t& m_reached;
    const StreamedArray* m_streamed;
    std::optional<std::size_t> m_streamAt; // its place in m_open while it is open
    std::size_t m_index = 0;
    std::vector<Json*> m_open;
    std::vector<std::unique_ptr<std::unordered_set<std::string>>> m_keys; // of each open object, once it is large
    std::string m_key;
    bool m_flat = false;                   // a flat element is being read
    std::vector<FlatMember> m_flatMembers; // kept between elements, with their strings' room
    std::size_t m_flatCount = 0;
    std::unique_ptr<std::unordered_set<std::string>> m_flatKeys; // once it is large
};

std::string withoutPrefix(std::string why)
{
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
    if (const std::size_t colon = why.find(": ");
        why.rfind("[json.exception.parse_error", 0) == 0 && colon != std::string::npos) {
        return why.substr(colon + 2);
    }
    if (const std::size_t bracket = why.find("] "); bracket != std::string::npos) {
        return why.substr(bracket + 2);
    }
    return why;
}

Status notJson(const std::string& shownName, std::string_view text, std::size_t at, const std::string& why)
{
    return Status::failure(shownName + ":" + place(text, at) + ": JSON이 아닙니다 / not JSON: " + why,
                           StatusKind::BadInput);
}

} // namespace

JsonRead ParseStrictJson(std::string_view text, const std::string& shownName, const StreamedArray* streamed)
{
    return ParseStrictJsonBy(JsonReader::Either, text, shownName, streamed);
}

JsonRead ParseStrictJsonBy(JsonReader reader, std::string_view text, const std::string& shownName,
                           const StreamedArray* streamed)
{
    JsonRead result;
    if (reader == JsonReader::Fast || reader == JsonReader::Either) {
        const std::size_t unused = 0;
        StrictBuilder builder(unused, streamed);
        JsonScanner scanner(text, builder);
        if (scanner.run()) {
            result.value = std::move(builder.root);
            return result;
        }
        if (reader == JsonReader::Fast) {
            result.status = notJson(shownName, text, 0, "refused by the fast reader");
            return result;
        }
        // Read again for the message, which is nlohmann's.
        if (streamed != nullptr && streamed->restart) {
            streamed->restart();
        }
    }
    // nlohmann takes a NUL byte for the end of the text (the fast reader
    // refuses it); JSON has none outside strings, where it is \u0000.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        result.status =
            notJson(shownName, text, nul, "값 뒤나 안에 0 바이트가 있습니다 / a zero byte inside or after the value");
        return result;
    }
    std::size_t reached = 0;
    StrictBuilder builder(reached, streamed);
    const CountingIterator first(text.data(), text.data(), &reached);
    const CountingIterator last(text.data() + text.size(), text.data(), nullptr);
    // Strict: anything but whitespace after the value is refused.
    const bool parsed = Json::sax_parse(first, last, &builder, Json::input_format_t::json, true);
    if (builder.duplicate) {
        const std::string& key = *builder.duplicate;
        result.status =
            Status::failure(shownName + ":" + place(text, keyStart(text, builder.duplicateEnd)) + ": 같은 키 \"" + key +
                                "\"가 두 번 있습니다 / duplicate key \"" + key + "\"",
                            StatusKind::BadInput);
        return result;
    }
    if (builder.tooDeep) {
        result.status = notJson(shownName, text, builder.tooDeepEnd > 0 ? builder.tooDeepEnd - 1 : 0,
                                std::to_string(kMaxJsonDepth) + "단계보다 깊게 겹쳐 있습니다 / nested deeper than " +
                                    std::to_string(kMaxJsonDepth) + " levels");
        return result;
    }
    if (!parsed || builder.errorAt) {
        // The position is the count of characters read, so the last one read is the bad one.
        const std::size_t at = builder.errorAt.value_or(reached);
        result.status = notJson(shownName, text, at > 0 ? at - 1 : 0, withoutPrefix(builder.errorText));
        return result;
    }
    result.value = std::move(builder.root);
    return result;
}

namespace {

// A file read a piece at a time, as far as the size limit and one byte past it.
class FileSource : public JsonSource {
public:
    explicit FileSource(FileReader& file) : m_file(file) {}

    std::size_t read(char* out, std::size_t room) override
    {
        if (!status || tooLarge) {
            return 0;
        }
        room = std::min(room, kMaxJsonSize + 1 - m_total);
        std::size_t got = 0;
        status = m_file.read(std::span(reinterpret_cast<std::uint8_t*>(out), room), got);
        m_total += got;
        tooLarge = m_total > kMaxJsonSize;
        return status && !tooLarge ? got : 0;
    }

    Status status;
    bool tooLarge = false;

private:
    FileReader& m_file;
    std::size_t m_total = 0;
};

} // namespace

JsonRead ParseStrictJsonInPieces(std::string_view text, std::size_t piece, const std::string& shownName,
                                 const StreamedArray* streamed)
{
    class Pieces : public JsonSource {
    public:
        Pieces(std::string_view text, std::size_t piece) : m_text(text), m_piece(std::max<std::size_t>(piece, 1)) {}
        std::size_t read(char* out, std::size_t room) override
        {
            const std::size_t got = std::min({room, m_piece, m_text.size()});
            std::copy_n(m_text.data(), got, out);
            m_text.remove_prefix(got);
            return got;
        }

    private:
        std::string_view m_text;
        std::size_t m_piece;
    };
    Pieces source(text, piece);
    const std::size_t unused = 0;
    StrictBuilder builder(unused, streamed);
    JsonScanner scanner(source, builder);
    JsonRead result;
    if (scanner.run()) {
        result.value = std::move(builder.root);
    } else {
        result.status = notJson(shownName, text, 0, "refused by the fast reader");
    }
    return result;
}

JsonRead ReadStrictJson(const std::string& path, const std::string& shownName, const StreamedArray* streamed)
{
    // A file the fast reader takes is never held whole.
    {
        Status opened;
        FileReader file = FileReader::open(path, opened);
        if (!opened) {
            return {WithKind(opened, StatusKind::CannotRead), {}};
        }
        FileSource source(file);
        const std::size_t unused = 0;
        StrictBuilder builder(unused, streamed);
        JsonScanner scanner(source, builder);
        const bool taken = scanner.run();
        if (!source.status) {
            return {WithKind(source.status, StatusKind::CannotRead), {}};
        }
        if (source.tooLarge) {
            return {Status::failure(shownName + ": JSON 파일이 너무 큽니다 / the JSON file is too large",
                                    StatusKind::BadInput),
                    {}};
        }
        if (taken) {
            JsonRead result;
            result.value = std::move(builder.root);
            return result;
        }
        if (streamed != nullptr && streamed->restart) {
            streamed->restart();
        }
    }
    // Refused: read whole, for nlohmann's message.
    ReadResult read = ReadFilePrefix(path, kMaxJsonSize + 1);
    if (!read.status) {
        return {WithKind(read.status, StatusKind::CannotRead), {}};
    }
    if (read.bytes.size() > kMaxJsonSize) {
        return {
            Status::failure(shownName + ": JSON 파일이 너무 큽니다 / the JSON file is too large", StatusKind::BadInput),
            {}};
    }
    const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    return ParseStrictJsonBy(JsonReader::Nlohmann, text, shownName, streamed);
}

JsonRead ReadJsonOperand(const std::string& operand, std::istream* in, const StreamedArray* streamed)
{
    if (operand != kStandardStream) {
        return ReadStrictJson(AbsolutePath(operand), operand, streamed);
    }
    std::vector<std::uint8_t> bytes;
    if (const Status read = ReadStream(in, kMaxJsonSize, bytes); !read) {
        return {read, {}};
    }
    if (bytes.size() > kMaxJsonSize) {
        return {Status::failure("-: JSON이 너무 큽니다 / the JSON text is too large", StatusKind::BadInput), {}};
    }
    return ParseStrictJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), operand,
                           streamed);
}

std::optional<std::int64_t> StrictInteger(const Json& value)
{
    // is_number_integer() is true for unsigned numbers too, and the parser stores non-negative
    // integers as unsigned, so -5 is answered here and 5 in the next branch.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        // Beyond 64 bits is beyond 32 too: kept large, so the range check says so.
        const auto number = value.get<std::uint64_t>();
        // Clamped before the cast, which would turn 18446744073709551615 into -1; it becomes
        // 9223372036854775807 instead.
        return static_cast<std::int64_t>(std::min<std::uint64_t>(number, std::numeric_limits<std::int64_t>::max()));
    }
    return std::nullopt;
}

std::optional<std::int64_t> StrictInteger(const FlatValue& value)
{
    if (value.type == Json::value_t::number_integer) {
        return value.integer;
    }
    if (value.type == Json::value_t::number_unsigned) {
        return static_cast<std::int64_t>(
            std::min<std::uint64_t>(value.unsignedInteger, std::numeric_limits<std::int64_t>::max()));
    }
    return std::nullopt;
}

Json FlatValue::json() &&
{
    switch (type) {
    case Json::value_t::boolean:
        return Json(boolean);
    case Json::value_t::number_integer:
        return Json(integer);
    case Json::value_t::number_unsigned:
        return Json(unsignedInteger);
    case Json::value_t::number_float:
        return Json(number);
    case Json::value_t::string:
        return Json(std::move(text));
    default:
        return Json(nullptr);
    }
}

bool SameJson(const Json& a, const Json& b)
{
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) {
            return false;
        }
        for (const auto& member : a.items()) {
            const auto found = b.find(member.key());
            if (found == b.end() || !SameJson(member.value(), *found)) {
                return false;
            }
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameJson);
    }
    if (a.is_structured() || b.is_structured()) {
        return false;
    }
    return a == b;
}

} // namespace karben::cli
