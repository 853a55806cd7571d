#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace report {

// A set of line numbers as a bit each, with a summary bit for every word above it (and one
// above those, up to a single word): the next or previous member of a line is found in a
// few steps however many lines around it are not members. A bit and a sixtieth per line.
class LayeredBits {
  public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // `size` lines, every one a member when `all`.
    explicit LayeredBits(std::size_t size, bool all = false) : size_(size) {
        std::size_t bits = size;
        do {
            std::vector<std::uint64_t> level((bits + 63) / 64, all ? ~std::uint64_t{0} : 0);
            if (all && bits % 64 != 0) {
                level.back() = (std::uint64_t{1} << (bits % 64)) - 1;
            }
            bits = level.size();
            levels_.push_back(std::move(level));
        } while (bits > 1);
    }

    std::size_t size() const { return size_; }
    bool test(std::size_t i) const { return (levels_[0][i / 64] >> (i % 64) & 1u) != 0; }

    void set(std::size_t i) {
        for (auto& level : levels_) {
            std::uint64_t& word = level[i / 64];
            const bool wasEmpty = word == 0;
            word |= std::uint64_t{1} << (i % 64);
            if (!wasEmpty) {
                return;
            }
            i /= 64;
        }
    }
    void reset(std::size_t i) {
        for (auto& level : levels_) {
            std::uint64_t& word = level[i / 64];
            word &= ~(std::uint64_t{1} << (i % 64));
            if (word != 0) {
                return;
            }
            i /= 64;
        }
    }

    // The first member at or after `from`, or npos.
    std::size_t next(std::size_t from) const {
        std::size_t i = from;
        for (std::size_t k = 0; k < levels_.size(); ++k) {
            const std::vector<std::uint64_t>& level = levels_[k];
            if (i / 64 >= level.size()) {
                return npos;
            }
            const std::uint64_t word = level[i / 64] & (~std::uint64_t{0} << (i % 64));
            if (word != 0) {
                i = i / 64 * 64 + static_cast<std::size_t>(std::countr_zero(word));
                while (k-- > 0) {
                    i = i * 64 + static_cast<std::size_t>(std::countr_zero(levels_[k][i]));
                }
                return i;
            }
            i = i / 64 + 1;
        }
        return npos;
    }

    // The first line at or after `from` that is not a member, or size(): a word of the
    // lowest level at a time, as long runs of members are what it passes over.
    std::size_t nextAbsent(std::size_t from) const {
        const std::vector<std::uint64_t>& level = levels_.front();
        for (std::size_t w = from / 64; w < level.size(); ++w) {
            std::uint64_t word = ~level[w];
            if (w == from / 64) {
                word &= ~std::uint64_t{0} << (from % 64);
            }
            if (word != 0) {
                const std::size_t i = w * 64 + static_cast<std::size_t>(std::countr_zero(word));
                return i < size_ ? i : size_;
            }
        }
        return size_;
    }

    // The last member at or before `from`, or npos.
    std::size_t prev(std::size_t from) const {
        if (from == npos) {
            return npos;
        }
        std::size_t i = from;
        for (std::size_t k = 0; k < levels_.size(); ++k) {
            const std::vector<std::uint64_t>& level = levels_[k];
            if (level.empty()) {
                return npos;
            }
            if (i / 64 >= level.size()) {
                i = level.size() * 64 - 1; // past the end: from the last word
            }
            const std::uint64_t word = level[i / 64] & (~std::uint64_t{0} >> (63 - i % 64));
            if (word != 0) {
                i = i / 64 * 64 + 63 - static_cast<std::size_t>(std::countl_zero(word));
                while (k-- > 0) {
                    i = i * 64 + 63 - static_cast<std::size_t>(std::countl_zero(levels_[k][i]));
                }
                return i;
            }
            if (i / 64 == 0) {
                return npos;
            }
            i = i / 64 - 1;
        }
        return npos;
    }

  private:
    std::size_t size_;
    // levels_[0] holds the members; a bit of levels_[k + 1] is set when its word of
    // levels_[k] is not empty.
    std::vector<std::vector<std::uint64_t>> levels_;
};

} // namespace report
