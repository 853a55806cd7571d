#include "report/LayeredBits.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using report::LayeredBits;

namespace {

// The member next() or prev() should find, read off a plain list of bits.
std::size_t nextIn(const std::vector<bool>& bits, std::size_t from) {
    for (std::size_t i = from; i < bits.size(); ++i) {
        if (bits[i]) {
            return i;
        }
    }
    return LayeredBits::npos;
}

std::size_t prevIn(const std::vector<bool>& bits, std::size_t from) {
    for (std::size_t i = std::min(from + 1, bits.size()); i-- > 0;) {
        if (bits[i]) {
            return i;
        }
    }
    return LayeredBits::npos;
}

} // namespace

// Sizes on and around the words of every level, sets from nearly empty to nearly full: the
// summaries must lead next() and prev() to the same member the bits themselves give.
TEST(LayeredBits, FindsTheNearestMemberAsThePlainBitsDo) {
    std::mt19937 rng(11);
    for (const std::size_t size : {0u, 1u, 63u, 64u, 65u, 4095u, 4096u, 4097u, 262145u}) {
        for (const bool all : {false, true}) {
            for (const unsigned percent : {1u, 50u, 99u}) {
                LayeredBits set(size, all);
                std::vector<bool> model(size, all);
                for (std::size_t step = 0; step < 2 * size; ++step) {
                    const std::size_t i = rng() % size;
                    // Toward members (percent) or away from them, by turns at random.
                    if (rng() % 100 < percent) {
                        set.set(i);
                        model[i] = true;
                    } else {
                        set.reset(i);
                        model[i] = false;
                    }
                }
                for (std::size_t probe = 0; probe < 200 && size > 0; ++probe) {
                    const std::size_t from = rng() % (size + 2);
                    ASSERT_EQ(set.next(from), nextIn(model, from))
                        << "size " << size << ", from " << from;
                    ASSERT_EQ(set.prev(from), prevIn(model, from))
                        << "size " << size << ", from " << from;
                    if (from < size) {
                        ASSERT_EQ(set.test(from), model[from]);
                    }
                }
                EXPECT_EQ(set.next(0), nextIn(model, 0));
                EXPECT_EQ(set.prev(size), prevIn(model, size));
            }
        }
    }
}

TEST(LayeredBits, EmptiedAndRefilledSetsLeaveNoStaleSummary) {
    // Every member of a two-level span removed, then one far member added back.
    LayeredBits set(5000, true);
    for (std::size_t i = 0; i < 5000; ++i) {
        set.reset(i);
    }
    EXPECT_EQ(set.next(0), LayeredBits::npos);
    EXPECT_EQ(set.prev(4999), LayeredBits::npos);
    set.set(4097);
    EXPECT_EQ(set.next(0), 4097u);
    EXPECT_EQ(set.prev(4999), 4097u);
    EXPECT_EQ(set.prev(4096), LayeredBits::npos);
    EXPECT_EQ(set.next(4098), LayeredBits::npos);
}
