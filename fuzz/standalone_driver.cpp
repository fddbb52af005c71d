// A fuzz driver for compilers without libFuzzer. It takes libFuzzer's
// command-line shape so that fuzz/run.sh starts both the same way:
//   fuzz_X [-max_total_time=S] [-seed=N] [-other=...ignored] CORPUS_DIR|FILE...
// Every corpus file runs once; then, until the time is up, random mutations
// of corpus entries (bit flips, byte changes, inserts, erases, splices) run.
// When an input ends the process (a sanitizer report, an abort, a fault),
// it is written to ./crash-input so that it can be replayed: fuzz_X crash-input.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Present when a sanitizer runtime is linked in.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kMaxInput = 4096;

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The input that runs now, for the crash handlers (which may only make
// async-signal-safe calls).
const Bytes* running = nullptr;

void saveRunningInput() {
  if (!running) return;
  int fd = open("crash-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  ssize_t ignored = write(fd, running->data(), running->size());
  (void)ignored;
  close(fd);
  running = nullptr;
}

void onFatalSignal(int signal) {
  saveRunningInput();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void catchCrashes() {
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(saveRunningInput);
  for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(signal, onFatalSignal);
}

void runOne(const Bytes& input) {
  running = &input;
  LLVMFuzzerTestOneInput(input.data(), input.size());
  running = nullptr;
}

Bytes mutate(const std::vector<Bytes>& corpus, std::mt19937_64& random) {
  Bytes data = corpus.empty() ? Bytes() : corpus[random() % corpus.size()];
  int changes = 1 + int(random() % 8);
  for (int i = 0; i < changes; ++i) {
    size_t at = data.empty() ? 0 : random() % data.size();
    switch (random() % 6) {
      case 0:
        if (!data.empty()) data[at] ^= uint8_t(1u << (random() % 8));
        break;
      case 1:
        if (!data.empty()) data[at] = uint8_t(random());
        break;
      case 2:
        if (data.size() < kMaxInput) data.insert(data.begin() + std::ptrdiff_t(at), uint8_t(random()));
        break;
      case 3:
        if (!data.empty()) data.erase(data.begin() + std::ptrdiff_t(at));
        break;
      case 4: {  // an interesting value: 0, -1, or a boundary
        static const uint8_t kValues[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE};
        if (!data.empty()) data[at] = kValues[random() % sizeof kValues];
        break;
      }
      default: {  // a piece of another entry
        if (corpus.empty()) break;
        const Bytes& other = corpus[random() % corpus.size()];
        if (other.empty()) break;
        size_t from = random() % other.size(), length = 1 + random() % std::min<size_t>(64, other.size() - from);
        data.insert(data.begin() + std::ptrdiff_t(at), other.begin() + std::ptrdiff_t(from),
                    other.begin() + std::ptrdiff_t(from + length));
        if (data.size() > kMaxInput) data.resize(kMaxInput);
        break;
      }
    }
  }
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  long seconds = 60;
  uint64_t seed = std::random_device()();
  std::vector<Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.rfind("-max_total_time=", 0) == 0) {
      seconds = std::strtol(argument.c_str() + 16, nullptr, 10);
    } else if (argument.rfind("-seed=", 0) == 0) {
      seed = std::strtoull(argument.c_str() + 6, nullptr, 10);
    } else if (argument.rfind("-", 0) == 0) {
      continue;  // libFuzzer options this driver does not have
    } else if (std::filesystem::is_directory(argument)) {
      for (const auto& entry : std::filesystem::directory_iterator(argument))
        if (entry.is_regular_file()) corpus.push_back(readFile(entry.path()));
    } else {
      corpus.push_back(readFile(argument));
    }
  }
  catchCrashes();
  for (const Bytes& input : corpus) runOne(input);
  std::printf("replayed %zu corpus inputs; mutating for %ld s (seed %llu)\n", corpus.size(), seconds,
              static_cast<unsigned long long>(seed));
  std::mt19937_64 random(seed);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  uint64_t runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 64; ++i, ++runs) runOne(mutate(corpus, random));
  }
  std::printf("done: %llu mutated inputs, no finding\n", static_cast<unsigned long long>(runs));
  return 0;
}
