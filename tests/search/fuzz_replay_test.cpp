// Replays the committed corpus of the search answers' fuzz target under the
// sanitizers.
#include <gtest/gtest.h>

#include "tests/fuzz/replay.h"

KESTRUNE_FUZZ_DECLARE(search_answer);

TEST(SearchMsgFuzzCorpus, SearchAnswerReplaysEveryFile) {
  EXPECT_GE(fuzztest::replay_corpus("search", "search_answer", kestrune_fuzz_search_answer), 4);
}
