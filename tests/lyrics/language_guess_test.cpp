/*
 * Checks the two steps that choose a hyphenation dictionary for a text: LanguageGuesser turns
 * lyrics into candidate language codes, and HyphenationLanguageFor picks an installed dictionary
 * for them. The first test runs both steps on real verses; the second feeds the choice hand-made
 * candidates, so it needs no language data.
 */
#include "lyrics/language_guess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cantorelle {
namespace {

TEST(LanguageGuess, FindsTheLanguageOfAFewLinesOfLyrics) {
  const auto guesser = LanguageGuesser::Load();
  ASSERT_TRUE(guesser.Ok()) << guesser.Message() << " (libexttextcat-data)";
  // Close rivals are listed on purpose: plain "de" must win over "de_AT" and "de_DE", "es_ES" over
  // "es_AR", which sorts before it, and Russian must not be taken for Ukrainian.
  const std::vector<std::string> installed = {"de",    "de_AT", "de_DE", "en_US", "es_AR",
                                              "es_ES", "fr",    "ru_RU", "uk_UA"};
  struct Case {
    const char* text;
    const char* language;
  };
  const std::vector<Case> cases = {
      {"Freude, schöner Götterfunken, Tochter aus Elysium,\n"
       "wir betreten feuertrunken, Himmlische, dein Heiligtum!\n"
       "Deine Zauber binden wieder, was die Mode streng geteilt;\n"
       "alle Menschen werden Brüder, wo dein sanfter Flügel weilt.",
       "de"},
      {"Cielito lindo, ay, ay, ay, ay, canta y no llores,\n"
       "porque cantando se alegran, cielito lindo, los corazones.\n"
       "De la sierra morena vienen bajando un par de ojitos negros",
       "es_ES"},
      {"Расцветали яблони и груши, поплыли туманы над рекой.\n"
       "Выходила на берег Катюша, на высокий берег на крутой.\n"
       "Выходила, песню заводила про степного сизого орла",
       "ru_RU"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> candidates = guesser->Candidates(c.text);
    EXPECT_EQ(HyphenationLanguageFor(candidates, installed), c.language) << c.text;
  }
  EXPECT_TRUE(guesser->Candidates("").empty());
  // A broken UTF-8 sequence yields no candidates instead of a guess.
  EXPECT_TRUE(guesser->Candidates("\xC3(").empty());
}

TEST(LanguageGuess, TakesTheFirstCandidateThatHasADictionary) {
  const std::vector<std::string> installed = {"de_AT", "de_CH", "en_GB", "fr", "pt_BR", "pt_PT"};
  EXPECT_EQ(HyphenationLanguageFor({"lb", "de"}, installed), "de_AT");  // no de_DE: the first
  EXPECT_EQ(HyphenationLanguageFor({"fr"}, installed), "fr");
  EXPECT_EQ(HyphenationLanguageFor({"pt"}, installed), "pt_PT");  // its own country
  // With no dictionary for the candidates the answer is an empty string.
  EXPECT_EQ(HyphenationLanguageFor({"xx", "yy"}, installed), "");
  EXPECT_EQ(HyphenationLanguageFor({}, installed), "");
}

}  // namespace
}  // namespace cantorelle
