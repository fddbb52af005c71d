/*
 * Seeds the Mersenne Twister from eight std::random_device words mixed through std::seed_seq,
 * giving it more than one word of entropy.
 */
#include "builtins/data/random_source.h"

#include <array>

namespace vantic {

RandomSource::RandomSource() {
  std::random_device entropy;
  std::array<uint32_t, 8> words{};
  for (uint32_t& word : words) word = entropy();
  std::seed_seq sequence(words.begin(), words.end());
  engine_.seed(sequence);
}

}  // namespace vantic
