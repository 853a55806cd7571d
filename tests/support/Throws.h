#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The exception of type E that `statement` throws, for checks beyond its message; a failure
// (at the caller's line, through the macros below) when it throws none.
template <class E, class F> std::optional<E> thrownBy(F&& statement) {
    try {
        statement();
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

// Expects `statement` to throw `type` with exactly `message` for its what().
#define EXPECT_THROW_MSG(statement, type, message)                                                 \
    do {                                                                                           \
        const auto thrown_ = thrownBy<type>([&] { statement; });                                   \
        if (thrown_) {                                                                             \
            EXPECT_EQ(std::string(thrown_->what()), message);                                      \
        } else {                                                                                   \
            ADD_FAILURE() << #statement " threw no " #type;                                        \
        }                                                                                          \
    } while (false)
