// Strict JSON: duplicate keys refused with their place, errors as
// file:line:column, and only JSON integers taken as numbers.

#include "cli/StrictJson.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace karben::cli {
namespace {

// The place must be that of the second key's opening quote. In the first text the brace is column
// 1, "a" takes 2 to 4, then come the colon, the 1 and the comma, so the second key starts at
// column 8.
TEST(StrictJson, RefusesADuplicateKeyWhereverItIs)
{
    const struct {
        const char* text;
        const char* place; // file:line:column of the second key
        // The key as decoded: the last text writes a"b with a backslash, and the message shows it
        // without one.
        const char* key;
    } cases[] = {
        {"{\"a\":1,\"a\":2}", "p.json:1:8", "a"},
        {"{\n  \"money\": 1,\n  \"money\": 2\n}", "p.json:3:3", "money"},
        {"[{\"op\":\"test\",\"path\":\"/x\",\n\"op\":\"replace\"}]", "p.json:2:1", "op"},
        {"{\"items\":[{\"id\":1,\"amount\":2,\"id\":3}]}", "p.json:1:30", "id"},
        {"{\"a\\\"b\":1,\"a\\\"b\":2}", "p.json:1:11", "a\"b"},
    };
    for (const auto& c : cases) {
        const JsonRead read = ParseStrictJson(c.text, "p.json");
        ASSERT_FALSE(read.status.ok) << c.text;
        EXPECT_EQ(read.status.kind, StatusKind::BadInput);
        // rfind from position 0 can match only at the start, so this asks that the message begin
        // with the place.
        EXPECT_EQ(read.status.message.rfind(c.place, 0), 0u) << read.status.message;
        EXPECT_NE(read.status.message.find(std::string("\"") + c.key + "\""), std::string::npos) << read.status.message;
    }
}

TEST(StrictJson, TheSameKeyInTwoObjectsIsNoDuplicate)
{
    // id stands in the outer object, in the object nested within it and in the next element, so
    // the keys already seen must be kept per object and not per text.
    const JsonRead read = ParseStrictJson(R"([{"id":1,"sub":{"id":2}},{"id":3}])", "p.json");
    ASSERT_TRUE(read.status.ok) << read.status.message;
    EXPECT_EQ(read.value[1]["id"], 3);
}

// The place is where the parser stood: the last character of the bad token.
TEST(StrictJson, ASyntaxErrorNamesFileLineAndColumn)
{
    const JsonRead read = ParseStrictJson("{\n  \"a\": 1\n  \"b\": 2\n}", "edited.json");
    ASSERT_FALSE(read.status.ok);
    EXPECT_EQ(read.status.message.rfind("edited.json:3:5: ", 0), 0u) << read.status.message;
}

// nlohmann throws another kind of exception for a number beyond a double.
TEST(StrictJson, ANumberBeyondADoubleIsAnError)
{
    // The largest double is about 1.8e308. Only the line is asked for, not the column.
    const JsonRead read = ParseStrictJson("[{\"value\":\n 1e400}]", "p.json");
    ASSERT_FALSE(read.status.ok);
    EXPECT_EQ(read.status.kind, StatusKind::BadInput);
    EXPECT_EQ(read.status.message.rfind("p.json:2:", 0), 0u) << read.status.message;
}

TEST(StrictJson, NothingButWhitespaceMayFollowTheValue)
{
    const struct {
        // A std::string, so that a row can give its length: a bare literal would end at the zero
        // byte, and the row with garbage would shrink to [1] and be taken.
        std::string text;
        const char* place; // of the refusal; null when taken
    } cases[] = {
        {"[1] \n\t\r", nullptr},
        {"[1] x", "p.json:1:5"},
        {"[1]\n[2]", "p.json:2:1"},
        {std::string("[1]\0{{{garbage", 14), "p.json:1:4"},
        {std::string("[\"a\0b\"]", 7), "p.json:1:4"},
        {"{} {}", "p.json:1:4"},
    };
    for (const auto& c : cases) {
        const JsonRead read = ParseStrictJson(c.text, "p.json");
        if (c.place == nullptr) {
            EXPECT_TRUE(read.status.ok) << read.status.message;
            continue;
        }
        ASSERT_FALSE(read.status.ok) << c.text;
        EXPECT_EQ(read.status.kind, StatusKind::BadInput);
        EXPECT_EQ(read.status.message.rfind(c.place, 0), 0u) << read.status.message;
    }
}

TEST(StrictJson, MemberOrderNeverCounts)
{
    // Looks at the values alone, so both texts must be valid JSON.
    const auto same = [](const char* a, const char* b) {
        return SameJson(ParseStrictJson(a, "a").value, ParseStrictJson(b, "b").value);
    };
    EXPECT_TRUE(same(R"({"a":1,"b":{"c":[1,{"d":2,"e":3}]}})", R"({"b":{"c":[1,{"e":3,"d":2}]},"a":1})"));
    // An integer and a float of the same value count as the same here, though StrictInteger tells
    // them apart.
    EXPECT_TRUE(same("1", "1.0"));
    EXPECT_FALSE(same("[1,2]", "[2,1]"));
    EXPECT_FALSE(same(R"({"a":1})", R"({"a":1,"b":2})"));
    // Both objects have one member and both values are null, so neither the count nor a missing
    // key read as null may decide.
    EXPECT_FALSE(same(R"({"a":null})", R"({"b":null})"));
    EXPECT_FALSE(same("\"1\"", "1"));
    EXPECT_FALSE(same("[]", "{}"));
}

TEST(StrictJson, AStreamedArrayHandsOverEachElementOnce)
{
    // An empty key streams the root array itself; otherwise the root is an object and the key
    // names the member to stream.
    for (const char* key : {"", "items"}) {
        std::vector<std::pair<std::size_t, Json>> elements;
        const StreamedArray streamed{key, [&](std::size_t i, Json&& element) { elements.emplace_back(i, element); }};
        const std::string array = R"([1,{"a":[2,3]},[4],"x"])";
        const std::string text = std::string(key).empty() ? array : R"({"n":1,"items":)" + array + R"(,"m":[5]})";
        const JsonRead read = ParseStrictJson(text, "s.json", &streamed);
        ASSERT_TRUE(read.status.ok) << read.status.message;
        // Only direct elements are handed over: [2,3] arrives inside the second and the 4 inside
        // the third, so there are four.
        ASSERT_EQ(elements.size(), 4u) << key;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            EXPECT_EQ(elements[i].first, i);
        }
        EXPECT_EQ(elements[1].second, Json::parse(R"({"a":[2,3]})"));
        EXPECT_EQ(elements[3].second, "x");
        if (std::string(key).empty()) {
            // The elements went to the callback, so an empty array is left in their place.
            EXPECT_EQ(read.value, Json::array());
        } else {
            // Only the named member streams; the rest is kept.
            EXPECT_EQ(read.value, Json::parse(R"({"n":1,"items":[],"m":[5]})"));
        }
    }
    // A duplicate inside a streamed element is refused where it is.
    const StreamedArray any{"", [](std::size_t, Json&&) {}};
    const JsonRead duplicate = ParseStrictJson("[{\"a\":1},\n{\"b\":1,\"b\":2}]", "s.json", &any);
    ASSERT_FALSE(duplicate.status.ok);
    EXPECT_EQ(duplicate.status.message.rfind("s.json:2:8", 0), 0u) << duplicate.status.message;
}

TEST(StrictJson, OnlyJsonIntegersAreIntegers)
{
    const struct {
        const char* text;
        // Empty when the value is not written as an integer: 1.0 and 1e3 are whole numbers but
        // parse as floats.
        std::optional<std::int64_t> integer;
    } cases[] = {
        {"5", 5},
        {"-2147483648", INT32_MIN},
        {"0", 0},
        {"9223372036854775807", INT64_MAX},
        {"18446744073709551615", INT64_MAX}, // kept large: the range check refuses it
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"1E3", std::nullopt},
        {"\"5\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[5]", std::nullopt},
    };
    for (const auto& c : cases) {
        const JsonRead read = ParseStrictJson(c.text, "v.json");
        ASSERT_TRUE(read.status.ok) << c.text;
        EXPECT_EQ(StrictInteger(read.value), c.integer) << c.text;
    }
}

// The fast reader takes exactly what nlohmann takes and gives the same
// values, to the type of each number; a text it refuses gets nlohmann's
// message.
TEST(StrictJson, TheFastReaderAgreesWithNlohmannOnHostileTexts)
{
    // Exactly at the limit and one past it. Objects count as levels too: the row that wraps deep
    // in an array and an object goes two levels over and is refused.
    const std::string deep = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    const std::string deeper = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
    const struct {
        std::string text;
        // What both readers must do with the text, so that they cannot pass by agreeing on a wrong
        // answer.
        bool taken;
    } cases[] = {
        {R"([{"op":"replace","path":"/items/0/amount","value":41}])", true},
        {"\xEF\xBB\xBF{\"a\":1}", true}, // a byte order mark
        {"\xEF\xBB{\"a\":1}", false},
        {"{\"a\":1}\xEF\xBB\xBF", false},
        {deep, true},
        {deeper, false},
        {std::string(kMaxJsonDepth, '['), false},
        {deep + "]", false},
        {"[{\"a\":" + deep + "}]", false},
        {"[1,2", false},
        {"{\"a\":", false},
        {"{\"a\"", false},
        {"\"abc", false},
        {"tru", false},
        {"nul", false},
        {"[1,]", false},
        {"{\"a\":1,}", false},
        {"{,}", false},
        {"[01]", false},
        {"[-]", false},
        {"[1.]", false},
        {"[.5]", false},
        {"[1e]", false},
        {"[1e+]", false},
        {"[+1]", false},
        {"[-0, 0, 1e3, 1E-3, 2.5]", true},
        {"[1e400]", false},
        {"[-1e400]", false},
        {"[1e-400]", true},
        {"[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]", true},
        {"[" + std::string(400, '9') + "]", false}, // beyond a double
        {"[" + std::string(300, '9') + "]", true},
        {R"(["\u00e9\uD83D\uDE00\n\t\"\\\/\b\f\r"])", true},
        {R"(["\ud800"])", false}, // a lone high surrogate
        {R"(["\udc00"])", false}, // a lone low surrogate
        {R"(["\ud800\u0041"])", false},
        {R"(["\ud800\n"])", false},
        {R"(["\u12"])", false},
        {R"(["\uGHIJ"])", false},
        {R"(["\x41"])", false},
        {R"(["\u0000"])", true},
        {"[\"\x01\"]", false}, // a control character
        {"[\"\x7F\"]", true},
        {"[\"\xEC\x95\x84\xEB\xA6\xB0\"]", true}, // 아린
        {"[\"\xC0\xAF\"]", false},                // overlong
        {"[\"\xE0\x80\xAF\"]", false},            // overlong
        {"[\"\xED\xA0\x80\"]", false},            // a surrogate in UTF-8
        {"[\"\xF4\x90\x80\x80\"]", false},        // past U+10FFFF
        {"[\"\xF0\x9F\x98\x80\"]", true},
        {"[\"\xEC\x95\"]", false}, // cut short
        {"[\"\x80\"]", false},
        {"[\"\xFF\"]", false},
        {"{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5,\"f\":6,\"g\":7,\"h\":8,\"i\":9,\"a\":0}", false},
        {"{\"a\":{\"a\":{\"a\":1}},\"b\":[{\"a\":1},{\"a\":2}]}", true},
        {" \t\r\n[ 1 , { \"a\" : [ ] } ] \t\r\n", true},
        {"[1]\f", false},
        {"", false},
        {" ", false},
    };
    for (const auto& c : cases) {
        // The deep texts run to over a thousand characters, too long for a failure message.
        const std::string shown = c.text.substr(0, 40);
        const JsonRead fast = ParseStrictJsonBy(JsonReader::Fast, c.text, "h.json");
        const JsonRead reference = ParseStrictJsonBy(JsonReader::Nlohmann, c.text, "h.json");
        EXPECT_EQ(reference.status.ok, c.taken) << shown << " " << reference.status.message;
        EXPECT_EQ(fast.status.ok, c.taken) << shown;
        if (fast.status.ok && reference.status.ok) {
            EXPECT_EQ(fast.value.dump(), reference.value.dump()) << shown;
            if (fast.value.is_array()) {
                // dump() writes signed and unsigned integers alike: -0 and 0 both come out as 0,
                // yet nlohmann stores the first as signed and the second as unsigned. Hence the
                // types are compared one by one. Both sizes bound the loop, as a failed EXPECT
                // above does not stop the test.
                for (std::size_t i = 0; i < fast.value.size() && i < reference.value.size(); ++i) {
                    EXPECT_EQ(fast.value[i].type(), reference.value[i].type()) << shown << " [" << i << "]";
                }
            }
        }
        // Read as a file is, in pieces: every token straddles two of them somewhere.
        for (const std::size_t piece : {1, 2, 3, 7}) {
            // With pieces of one byte, the three bytes of a Korean letter or the characters of an
            // escape come in separate reads, and the result must still be that of the whole text.
            const JsonRead pieces = ParseStrictJsonInPieces(c.text, piece, "h.json");
            EXPECT_EQ(pieces.status.ok, c.taken) << shown << " in pieces of " << piece;
            if (pieces.status.ok && fast.status.ok) {
                EXPECT_EQ(pieces.value.dump(), fast.value.dump()) << shown << " in pieces of " << piece;
            }
        }
        const JsonRead either = ParseStrictJson(c.text, "h.json");
        EXPECT_EQ(either.status.ok, c.taken) << shown;
        EXPECT_EQ(either.status.message, reference.status.message) << shown;
    }
    // Refused, and said so, however deep: nothing goes down it level by level.
    const std::size_t levels = 1000000;
    // Two million characters: a reader that called itself once for each level could run out of
    // stack here before it reported anything.
    const std::string deepest = std::string(levels, '[') + std::string(levels, ']');
    for (const JsonReader reader : {JsonReader::Fast, JsonReader::Nlohmann, JsonReader::Either}) {
        const JsonRead read = ParseStrictJsonBy(reader, deepest, "h.json");
        EXPECT_FALSE(read.status.ok);
        // The fast reader's own message is not compared, since ParseStrictJson gives nlohmann's.
        // Column 513 is the first bracket beyond the limit of 512.
        if (reader != JsonReader::Fast) {
            EXPECT_EQ(read.status.message,
                      "h.json:1:513: JSON이 아닙니다 / not JSON: 512단계보다 깊게 겹쳐 있습니다 / nested deeper than "
                      "512 levels");
        }
    }
}

// Refused by the fast reader and read again for the message: what the
// first reading handed over is forgotten first.
TEST(StrictJson, AStreamedArrayReadAgainStartsOver)
{
    std::vector<std::size_t> indexes;
    int restarts = 0;
    // The third member runs before the second reading. Without its clear() the indexes would end
    // as 0, 1, 2, 0, 1, 2, since both readings pass the three numbers before they meet tru.
    const StreamedArray streamed{"", [&](std::size_t i, Json&&) { indexes.push_back(i); },
                                 [&] {
                                     ++restarts;
                                     indexes.clear();
                                 }};
    const JsonRead read = ParseStrictJson("[1,2,3,tru]", "s.json", &streamed);
    ASSERT_FALSE(read.status.ok);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(indexes, (std::vector<std::size_t>{0, 1, 2}));
    const JsonRead taken = ParseStrictJson("[1,2,3]", "s.json", &streamed);
    ASSERT_TRUE(taken.status.ok);
    // restarts was not set back, so 1 means that the valid text was taken at the first reading and
    // caused no restart.
    EXPECT_EQ(restarts, 1);
}

} // namespace
} // namespace karben::cli
