// Strict JSON: duplicate keys refused with their place, errors as
// file:line:column, and only JSON integers taken as numbers.

#include "cli/StrictJson.h"

#include <gtest/gtest.h>

namespace karben::cli {
namespace {

TEST(StrictJson, RefusesADuplicateKeyWhereverItIs)
{
    const struct {
        const char* text;
        const char* place; // file:line:column of the second key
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
        EXPECT_EQ(read.status.message.rfind(c.place, 0), 0u) << read.status.message;
        EXPECT_NE(read.status.message.find(std::string("\"") + c.key + "\""), std::string::npos) << read.status.message;
    }
}

TEST(StrictJson, TheSameKeyInTwoObjectsIsNoDuplicate)
{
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
    const JsonRead read = ParseStrictJson("[{\"value\":\n 1e400}]", "p.json");
    ASSERT_FALSE(read.status.ok);
    EXPECT_EQ(read.status.kind, StatusKind::BadInput);
    EXPECT_EQ(read.status.message.rfind("p.json:2:", 0), 0u) << read.status.message;
}

TEST(StrictJson, NothingButWhitespaceMayFollowTheValue)
{
    const struct {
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
    const auto same = [](const char* a, const char* b) {
        return SameJson(ParseStrictJson(a, "a").value, ParseStrictJson(b, "b").value);
    };
    EXPECT_TRUE(same(R"({"a":1,"b":{"c":[1,{"d":2,"e":3}]}})", R"({"b":{"c":[1,{"e":3,"d":2}]},"a":1})"));
    EXPECT_TRUE(same("1", "1.0"));
    EXPECT_FALSE(same("[1,2]", "[2,1]"));
    EXPECT_FALSE(same(R"({"a":1})", R"({"a":1,"b":2})"));
    EXPECT_FALSE(same(R"({"a":null})", R"({"b":null})"));
    EXPECT_FALSE(same("\"1\"", "1"));
    EXPECT_FALSE(same("[]", "{}"));
}

TEST(StrictJson, AStreamedArrayHandsOverEachElementOnce)
{
    for (const char* key : {"", "items"}) {
        std::vector<std::pair<std::size_t, Json>> elements;
        const StreamedArray streamed{key, [&](std::size_t i, Json&& element) { elements.emplace_back(i, element); }};
        const std::string array = R"([1,{"a":[2,3]},[4],"x"])";
        const std::string text = std::string(key).empty() ? array : R"({"n":1,"items":)" + array + R"(,"m":[5]})";
        const JsonRead read = ParseStrictJson(text, "s.json", &streamed);
        ASSERT_TRUE(read.status.ok) << read.status.message;
        ASSERT_EQ(elements.size(), 4u) << key;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            EXPECT_EQ(elements[i].first, i);
        }
        EXPECT_EQ(elements[1].second, Json::parse(R"({"a":[2,3]})"));
        EXPECT_EQ(elements[3].second, "x");
        if (std::string(key).empty()) {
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

} // namespace
} // namespace karben::cli
