#include "textconv/KoreanParticle.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace karben {
namespace {

// One word and the five particles after it: 이/가, 을/를, 은/는, 과/와,
// 으로/로.
struct ParticleCase {
    std::string word;
    std::string subject;
    std::string object;
    std::string topic;
    std::string with;
    std::string toward;
};

void PrintTo(const ParticleCase& c, std::ostream* out)
{
    *out << '"' << c.word << '"';
}

class KoreanParticleTest : public ::testing::TestWithParam<ParticleCase> {};

TEST_P(KoreanParticleTest, FollowsTheSoundOfTheWord)
{
    const ParticleCase& c = GetParam();
    EXPECT_EQ(ParticleFor(c.word, Particle::SubjectIga), c.subject);
    EXPECT_EQ(ParticleFor(c.word, Particle::ObjectEulReul), c.object);
    EXPECT_EQ(ParticleFor(c.word, Particle::TopicEunNeun), c.topic);
    EXPECT_EQ(ParticleFor(c.word, Particle::WithGwaWa), c.with);
    EXPECT_EQ(ParticleFor(c.word, Particle::ToEuroRo), c.toward);
}

const ParticleCase kCases[] = {
    // Hangul: no final consonant, ㄹ, another final consonant.
    {"세이브", "가", "를", "는", "와", "로"},
    {"파일", "이", "을", "은", "과", "로"},
    {"기록", "이", "을", "은", "과", "으로"},
    {"캐릭터", "가", "를", "는", "와", "로"},
    {"폴더", "가", "를", "는", "와", "로"},
    {"이름", "이", "을", "은", "과", "으로"},
    {"ㄹ", "이", "을", "은", "과", "로"},
    // Before a parenthesis the word outside it; inside quotes the quoted text.
    {"기록(756바이트)", "이", "을", "은", "과", "으로"},
    {"세이브 파일(Save.004)", "이", "을", "은", "과", "로"},
    {"아이템 수(4바이트)", "가", "를", "는", "와", "로"},
    {"\"12abc\"", "가", "를", "는", "와", "로"},
    {"'가방'", "이", "을", "은", "과", "으로"},
    {"이름. ", "이", "을", "은", "과", "으로"},
    // Digits as read: 영 일 이 삼 사 오 육 칠 팔 구, leading zeros unread.
    {"Save.000", "이", "을", "은", "과", "으로"},
    {"Save.001", "이", "을", "은", "과", "로"},
    {"Save.002", "가", "를", "는", "와", "로"},
    {"Save.003", "이", "을", "은", "과", "으로"},
    {"Save.004", "가", "를", "는", "와", "로"},
    {"5", "가", "를", "는", "와", "로"},
    {"6", "이", "을", "은", "과", "으로"},
    {"7", "이", "을", "은", "과", "로"},
    {"8", "이", "을", "은", "과", "로"},
    {"9", "가", "를", "는", "와", "로"},
    // Tens, hundreds, thousands and the units of four zeros.
    {"10", "이", "을", "은", "과", "으로"},
    {"20", "이", "을", "은", "과", "으로"},
    {"100", "이", "을", "은", "과", "으로"},
    {"1000", "이", "을", "은", "과", "으로"},
    {"1,000", "이", "을", "은", "과", "으로"},
    {"10000", "이", "을", "은", "과", "으로"},
    {"100000000", "이", "을", "은", "과", "으로"},
    {"1000000000000", "가", "를", "는", "와", "로"},
    {"12", "가", "를", "는", "와", "로"},
    {"2147483647", "이", "을", "은", "과", "로"},
    // Latin letters: capitals letter by letter, words by their last sound.
    {"HP", "가", "를", "는", "와", "로"},
    {"DEX", "가", "를", "는", "와", "로"},
    {"L", "이", "을", "은", "과", "로"},
    {"M", "이", "을", "은", "과", "으로"},
    {"data\\item.itm", "이", "을", "은", "과", "으로"},
    {"file", "이", "을", "은", "과", "로"},
    {"level", "이", "을", "은", "과", "로"},
    {"Save", "가", "를", "는", "와", "로"},
    {"karben_editor --help", "가", "를", "는", "와", "로"},
    {"string", "이", "을", "은", "과", "으로"},
    // Nothing to tell by: both forms.
    {"", "이(가)", "을(를)", "은(는)", "과(와)", "(으)로"},
    {"%", "이(가)", "을(를)", "은(는)", "과(와)", "(으)로"},
    {"\xFF", "이(가)", "을(를)", "은(는)", "과(와)", "(으)로"},
};

INSTANTIATE_TEST_SUITE_P(Words, KoreanParticleTest, ::testing::ValuesIn(kCases));

TEST(WithParticleTest, AppendsTheParticle)
{
    EXPECT_EQ(WithParticle("Save.002", Particle::ObjectEulReul), "Save.002를");
    EXPECT_EQ(WithParticle("기록(756바이트)", Particle::SubjectIga), "기록(756바이트)이");
}

} // namespace
} // namespace karben
