// Seeded 32-bit random draws for the mining tests.
#pragma once

#include <cstdint>
#include <random>

namespace miningtest {

// 32-bit draws without narrowing casts at every use.
struct Rng32
{
    explicit Rng32(uint32_t seed) : g(seed) { }
    uint32_t operator()() { return static_cast<uint32_t>(g()); }
    std::mt19937 g;
};

}  // namespace miningtest
