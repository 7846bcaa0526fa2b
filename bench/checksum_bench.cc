// What the checksum of a Send and a Receive costs beside the copy it rides on, in memory, where
// nothing else hides it: XXH3-128 over a buffer in the block sizes the Send and the Receive use,
// against memcpy of the same bytes (a copy through the page cache is at least one memcpy).
//
//   checksum_bench [MEBIBYTES]   (default 256)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench_support.h"
#include "disks/check_file.h"

namespace {

using bench::Clock;
using bench::Seconds;

// The best of five passes, in GB/s.
template <typename Pass>
double Best(size_t bytes, Pass&& pass) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    pass();
    best = std::min(best, Seconds(Clock::now() - start));
  }
  return double(bytes) / best / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t bytes = size_t(argc > 1 ? std::atoi(argv[1]) : 256) << 20;
  std::vector<char> data(bytes), copy(bytes);
  std::mt19937_64 random(7);
  for (size_t i = 0; i + 8 <= bytes; i += 8) {
    const uint64_t word = random();
    std::memcpy(&data[i], &word, 8);
  }
  std::memset(copy.data(), 0, bytes);
  const double memcpyRate = Best(bytes, [&] { std::memcpy(copy.data(), data.data(), bytes); });
  std::printf("memcpy                      %6.1f GB/s\n", memcpyRate);
  volatile uint64_t sink = 0;
  for (size_t block : {size_t(16384), size_t(262144), size_t(4) << 20}) {
    const double rate = Best(bytes, [&] {
      px::DataHasher hasher;
      for (size_t at = 0; at < bytes; at += block) {
        hasher.Add(data.data() + at, std::min(block, bytes - at));
      }
      sink = sink + hasher.Digest().low;
    });
    std::printf("XXH3-128 in %7zu-byte blocks %6.1f GB/s   (%.0f %% of one memcpy's time)\n", block,
                rate, memcpyRate / rate * 100);
  }
  return 0;
}
